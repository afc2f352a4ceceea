#include "forms/UfrmMem.h"

#include <iconv.h>

#include <QApplication>
#include <QCollator>
#include <QKeyEvent>
#include <QListWidgetItem>
#include <QMessageBox>
#include <QScreen>
#include <QStringDecoder>
#include <QToolButton>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <vector>

#include "dialer/KeyCodes.h"
#include "forms/ErrorBox.h"
#include "forms/Forms.h"
#include "forms/MemoryFile.h"
#include "forms/ModalResult.h"
#include "forms/UfrmEdit.h"
#include "forms/VirtualKeys.h"

namespace {

// The stored bytes of a listed name, kept beside the text it is shown as.
constexpr int kNameBytesRole = Qt::UserRole;
// The old list box's fixed item height.
constexpr int kItemHeight = 13;

QString FromWindows1250(const std::string& bytes) {
    iconv_t cd = ::iconv_open("UTF-8", "WINDOWS-1250");
    if (cd == reinterpret_cast<iconv_t>(-1)) return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    std::string out;
    char buffer[256];
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t r = ::iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, sizeof buffer - outLeft);
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            // A byte the code page leaves undefined.
            out.append("\xEF\xBF\xBD");
            ++in;
            --inLeft;
        }
    }
    ::iconv_close(cd);
    return QString::fromUtf8(out.data(), qsizetype(out.size()));
}

std::string ToBytes(const QByteArray& bytes) { return std::string(bytes.constData(), size_t(bytes.size())); }

// The Delete notice, centred on the screen rather than over the dialog.
class CentredMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        if (const QScreen* s = screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(s->geometry().center());
            move(frame.topLeft());
        }
    }
};

}  // namespace

QString DecodeMemoryText(const std::string& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (!utf8.hasError()) return text;
    return FromWindows1250(bytes);
}

TfrmMem::TfrmMem(QWidget* parent) : QDialog(parent) {
    Q_INIT_RESOURCE(dialogs);
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(size());
    move(231, 108);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    // Key preview: the dialog sees every key before the list does.
    ListBox->installEventFilter(this);
    installEventFilter(this);
    // The old list reported a double-click anywhere in it, not only on an item.
    ListBox->viewport()->installEventFilter(this);
}

void TfrmMem::setMainWindow(dialer::MainWindowPort* window) { mainWindow_ = window; }

void TfrmMem::setMemoryFilePath(std::string path) { path_ = std::move(path); }

std::string TfrmMem::memoryFilePath() const { return path_.empty() ? MemoryFilePath() : path_; }

void TfrmMem::ReloadList() {
    ListBox->clear();
    std::vector<std::string> names;
    ListNames(memoryFilePath(), names);

    struct Entry {
        QString shown;
        std::string bytes;
    };
    std::vector<Entry> entries;
    entries.reserve(names.size());
    for (std::string& name : names) entries.push_back({DecodeMemoryText(name), std::move(name)});
    // Alphabetical without regard to case, in the user's language.
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const Entry& a, const Entry& b) { return collator.compare(a.shown, b.shown) < 0; });

    for (const Entry& entry : entries) {
        auto* item = new QListWidgetItem(entry.shown);
        item->setData(kNameBytesRole, QByteArray(entry.bytes.data(), qsizetype(entry.bytes.size())));
        item->setSizeHint(QSize(ListBox->viewport()->width(), kItemHeight));
        ListBox->addItem(item);
    }
    if (ListBox->count() > 0) ListBox->setCurrentRow(0);
}

void TfrmMem::FormShow() { ReloadList(); }

void TfrmMem::SpeedButton1Click() {
    Guarded([this] {
        if (!frmEdit) throw std::runtime_error("The item editor is missing");
        frmEdit->edtQRA->setText(QString());
        frmEdit->edtNumber->setText(QString());
        if (frmEdit->exec() != mrOk) return;
        StoreEntry(memoryFilePath(), ToBytes(frmEdit->edtQRA->text().toUtf8()),
                   ToBytes(frmEdit->edtNumber->text().toUtf8()));
        ReloadList();
    });
}

void TfrmMem::SpeedButton3Click() {
    Guarded([this] {
        if (!frmEdit) throw std::runtime_error("The item editor is missing");
        const std::string path = memoryFilePath();
        const std::string name = selectedName();
        const QString shownName = ListBox->currentItem()->text();
        const std::string number = LookUpNumber(path, name);
        const QString shownNumber = DecodeMemoryText(number);
        frmEdit->edtQRA->setText(shownName);
        frmEdit->edtNumber->setText(shownNumber);
        if (frmEdit->exec() == mrOk) {
            // What the user left as it was is stored as the bytes it came from,
            // so a name from a Windows-1250 file stays the same entry.
            const QString newName = frmEdit->edtQRA->text();
            const QString newNumber = frmEdit->edtNumber->text();
            StoreEntry(path, newName == shownName ? name : ToBytes(newName.toUtf8()),
                       newNumber == shownNumber ? number : ToBytes(newNumber.toUtf8()));
        }
        ReloadList();
    });
}

void TfrmMem::SpeedButton2Click() {
    Guarded([this] {
        CentredMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(),
                              QString::fromUtf8("Tato akce není dokončena"), QMessageBox::Ok, this);
        box.exec();
    });
}

void TfrmMem::FormKeyDown(int& key) {
    if (key == dialer::VK_RETURN && ListBox->currentRow() >= 0) {
        key = 0;
        Guarded([this] { pickSelected(); });
        return;
    }
    if (key == dialer::VK_ESCAPE) {
        key = 0;
        done(mrCancel);
    }
}

void TfrmMem::ListBoxDblClick() {
    Guarded([this] { pickSelected(); });
}

void TfrmMem::reject() { done(mrCancel); }

void TfrmMem::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Guarded([this] { FormShow(); });
}

bool TfrmMem::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == ListBox || watched == this)) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        int key = VirtualKeyFromQt(keyEvent->key());
        if (key != 0) {
            FormKeyDown(key);
            if (key == 0) return true;
        }
    }
    if (event->type() == QEvent::MouseButtonDblClick && watched == ListBox->viewport()) {
        ListBoxDblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

std::string TfrmMem::selectedName() const {
    const QListWidgetItem* item = ListBox->currentRow() >= 0 ? ListBox->currentItem() : nullptr;
    if (!item) throw std::runtime_error("List index out of bounds");
    return ToBytes(item->data(kNameBytesRole).toByteArray());
}

void TfrmMem::pickSelected() {
    const std::string name = selectedName();
    if (!mainWindow_) throw std::runtime_error("The main window is missing");
    mainWindow_->setDisplayText(LookUpNumber(memoryFilePath(), name));
    done(mrOk);
}
