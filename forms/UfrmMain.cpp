// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/UfrmMain.h"

#include "ui_UfrmMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QSlider>
#include <QSvgRenderer>

#include <iterator>

#include "dialer/Keypad.h"
#include "forms/ErrorBox.h"
#include "forms/ModalResult.h"
#include "forms/SettingsDialog.h"
#include "forms/UfrmMem.h"
#include "forms/VirtualKeys.h"
#include "platform/LicenceFile.h"
#include "platform/ProgramDir.h"
#include "platform/UserDataDir.h"
#include "widgets/BalloonHint.h"
#include "widgets/Label3D.h"

// A static library's resources are only registered when asked for by name.
static void initMainWindowResources()
{
    Q_INIT_RESOURCE(UfrmMain);
}

namespace {

// The icon is drawn from its SVG at the usual sizes here, so no image plug-in
// has to be loaded at start-up.
QIcon windowIcon()
{
    initMainWindowResources();
    QSvgRenderer renderer(QStringLiteral(":/kalvoro.svg"));
    QIcon icon;
    if (!renderer.isValid())
        return icon;
    for (int size : {16, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// Display texts are single-byte; Latin-1 maps each byte to one character and back.
QString fromBytes(const std::string& text)
{
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// The slider's keys as the trackbar has them: Up and Page Up move it down,
// Down and Page Down up (Qt's slider goes the other way). Left, Right, Home and
// End already agree.
bool MoveAsTrackBar(QSlider& slider, const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Up: slider.triggerAction(QAbstractSlider::SliderSingleStepSub); return true;
    case Qt::Key_Down: slider.triggerAction(QAbstractSlider::SliderSingleStepAdd); return true;
    case Qt::Key_PageUp: slider.triggerAction(QAbstractSlider::SliderPageStepSub); return true;
    case Qt::Key_PageDown: slider.triggerAction(QAbstractSlider::SliderPageStepAdd); return true;
    default: return false;
    }
}

}  // namespace

TfrmMain::TfrmMain(dialer::PlaySoundFn play, dialer::PauseFn pause, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TfrmMain>()),
      dial_(*this, std::move(play), platform::ProgramDir(), std::move(pause), platform::UserDataDir() + "/"),
      entry_(*this, dial_)
{
    ui->setupUi(this);
    // Where "MS Sans Serif" is missing, the stand-in must still be a sans font.
    QFont windowFont = font();
    windowFont.setStyleHint(QFont::SansSerif);
    setFont(windowFont);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(256, 193);
    setWindowIcon(::windowIcon());

    // The title is drawn in the button-shadow colour (Label3D's own default);
    // RE/DIAL has its own black font colour.
    QPalette dialPalette = ui->SpeedButton17->palette();
    dialPalette.setColor(QPalette::ButtonText, Qt::black);
    ui->SpeedButton17->setPalette(dialPalette);

    QAbstractButton* keypad[] = {ui->SpeedButton1,  ui->SpeedButton2,  ui->SpeedButton3,  ui->SpeedButton4,
                                 ui->SpeedButton5,  ui->SpeedButton6,  ui->SpeedButton7,  ui->SpeedButton8,
                                 ui->SpeedButton9,  ui->SpeedButton10, ui->SpeedButton11, ui->SpeedButton12,
                                 ui->SpeedButton13, ui->SpeedButton14, ui->SpeedButton15, ui->SpeedButton16};
    static_assert(std::size(keypad) == dialer::kKeypad.size());
    keypad_ = new QButtonGroup(this);
    for (int index = 0; index < int(std::size(keypad)); ++index)
        keypad_->addButton(keypad[index], index);
    connect(keypad_, &QButtonGroup::buttonClicked, this, &TfrmMain::SpeedButton1Click);
    connect(ui->SpeedButton17, &QAbstractButton::clicked, this, &TfrmMain::SpeedButton17Click);
    connect(ui->SpeedButton18, &QAbstractButton::clicked, this, &TfrmMain::SpeedButton18Click);
    connect(ui->SpeedButton19, &QAbstractButton::clicked, this, &TfrmMain::SpeedButton19Click);
    connect(ui->SpeedButton20, &QAbstractButton::clicked, this, &TfrmMain::SpeedButton20Click);
    connect(ui->TrackBar, &QAbstractSlider::valueChanged, this, &TfrmMain::TrackBarChange);
    connect(ui->Label3D1, &Label3D::doubleClicked, this, &TfrmMain::Label3D1DblClick);

    // The slider is the one control that takes the focus, and it keeps it.
    ui->TrackBar->setFocus();
    installEventFilter(this);
    ui->TrackBar->installEventFilter(this);

    BalloonHint1 = new BalloonHint(this);
    BalloonHint1->setShape(BalloonHint::bsRoundRect);
    BalloonHint1->setPosition(BalloonHint::bpBelowRight);
    BalloonHint1->setShadowDepth(8);
    BalloonHint1->setBorderColor(Qt::black);
    BalloonHint1->setColor(QPalette().color(QPalette::ToolTipBase));
    BalloonHint1->setFont(windowFont);
    BalloonHint1->setActive(true);

    frmMem = new TfrmMem(this);
    dlgSettings = new SettingsDialog(this);
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::DialNumber()
{
    Guarded([this] { dial_.DialNumber(); });
}

void TfrmMain::SpeedButton1Click(QAbstractButton* button)
{
    // A button outside the pad has the id -1, which no key has.
    Guarded([this, button] { entry_.SpeedButton1Click(std::size_t(keypad_->id(button))); });
}

void TfrmMain::FormKeyPress(char& key)
{
    Guarded([this, &key] {
        if (entry_.FormKeyPress(key))
            entry_.SpeedButton18Click();
    });
}

void TfrmMain::FormKeyDown(int key)
{
    Guarded([this, key] { entry_.FormKeyDown(key); });
}

void TfrmMain::SpeedButton17Click()
{
    Guarded([this] { entry_.SpeedButton17Click(); });
}

void TfrmMain::SpeedButton18Click()
{
    Guarded([this] { entry_.SpeedButton18Click(); });
}

void TfrmMain::SpeedButton19Click()
{
    Guarded([this] { entry_.SpeedButton19Click(); });
}

void TfrmMain::SpeedButton20Click()
{
    Guarded([this] { entry_.SpeedButton20Click(); });
}

void TfrmMain::TrackBarChange()
{
    Guarded([this] { entry_.TrackBarChange(); });
}

void TfrmMain::Label3D1DblClick()
{
    Guarded([this] {
        QMessageBox about(QMessageBox::NoIcon, QApplication::applicationName(),
                          tr("Kalvoro %1\n\nA touch-tone (DTMF) dialer: type or click a number and "
                             "it is dialed as the tones of its keys.\n\nLicence: GPL-3.0-or-later (the GNU "
                             "General Public License, version 3 or any later version). Its text: %2")
                              .arg(QApplication::applicationVersion(), QString::fromStdString(platform::LicenceFile())),
                          QMessageBox::Ok, this);
        about.setIconPixmap(windowIcon().pixmap(48, 48));
        about.exec();
    });
}

void TfrmMain::ShowSettings()
{
    Guarded([this] { dlgSettings->exec(); });
}

void TfrmMain::setSettingsServices(settings::SettingsFile file, settings::DeviceLister lister,
                                   std::function<void(const settings::Settings&)> applied)
{
    dlgSettings->configure(std::move(file), std::move(lister), std::move(applied));
}

void TfrmMain::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.setAccessibleName(tr("Window menu"));
    QAction* settingsItem = menu.addAction(tr("&Settings...") + QLatin1Char('\t') + QStringLiteral("F2"));
    connect(settingsItem, &QAction::triggered, this, &TfrmMain::ShowSettings);
    menu.exec(event->globalPos());
}

void TfrmMain::showDisplay(const std::string& text)
{
    ui->LED->setCaption(fromBytes(text));
}

void TfrmMain::showDirectMode(bool on)
{
    ui->lblDIR->setText(on ? QStringLiteral("DIR") : QString());
}

void TfrmMain::showSpeed(const std::string& caption)
{
    ui->lblSpeed->setText(fromBytes(caption));
}

int TfrmMain::delaySteps() const
{
    return ui->TrackBar->value();
}

void TfrmMain::redrawDisplay()
{
    ui->LED->repaint();
}

void TfrmMain::processMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

std::optional<std::string> TfrmMain::pickFromMemory()
{
    if (frmMem->exec() != mrOk)
        return std::nullopt;
    return frmMem->pickedNumber();
}

void TfrmMain::closeWindow()
{
    // Only hides the window: a dial pass that asked for the end still runs on
    // this object, and the application quits once the pass has unwound.
    close();
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // A key the slider ignores travels on to its parents, so the filter on
        // the window sees it a second time: act only where the key entered the
        // window, at the focused control, or at the window when nothing in it
        // holds the focus.
        QWidget* target = focusWidget();
        if (target == nullptr)
            target = this;
        if (watched == target)
            previewKey(static_cast<QKeyEvent*>(event));
        if (watched == ui->TrackBar && MoveAsTrackBar(*ui->TrackBar, *static_cast<QKeyEvent*>(event)))
            return true;
    }
    // The key is not swallowed: the focused control still gets it.
    return QWidget::eventFilter(watched, event);
}

void TfrmMain::previewKey(QKeyEvent* event)
{
    FormKeyDown(VirtualKeyFromQt(event->key()));
    // F2 is no key of the dialer's (the Windows face has it as dialer::vk::F2).
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
        ShowSettings();
        return;
    }
    const QString text = event->text();
    if (text.size() == 1 && text.at(0).unicode() < 256) {
        char key = char(text.at(0).unicode());
        FormKeyPress(key);
    }
}
