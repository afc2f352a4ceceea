// SPDX-License-Identifier: GPL-3.0-or-later
// The dialer window driven as a user drives it: keypad clicks, typed keys
// through the window system, the slider, the commands, hints and closing.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dialer/Keypad.h"
#include "forms/ErrorBox.h"
#include "forms/ModalResult.h"
#include "forms/UfrmMain.h"
#include "forms/UfrmMem.h"
#include "forms/VirtualKeys.h"
#include "phonebook/PhoneBook.h"
#include "platform/LicenceFile.h"
#include "platform/ProgramDir.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/SliderKeyTable.h"
#include "tests/support/TempDir.h"
#include "widgets/BalloonHint.h"
#include "widgets/LEDLabel.h"
#include "widgets/Label3D.h"

namespace {

using testsupport::ModalAnswerer;

// Drives a real main window with two parts replaced: the player only records file paths, and the
// pause between tones only records its length. A dial pass therefore runs without sound or
// waiting, and its order and pacing can be read afterwards from `played` and `pauses`.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetErrorBoxHandler([this](const QString& message) { errors << message; });
        window = std::make_unique<TfrmMain>([this](const std::string& path) { played.push_back(path); },
                                            [this](int steps) {
                                                // Recorded before the hook runs, so inside `onPause`
                                                // the size of `pauses` is the number of the current
                                                // tone, counted from 1.
                                                pauses.push_back(steps);
                                                if (onPause)
                                                    onPause();
                                            });
        using testsupport::Control;
        TrackBar = Control<QSlider>(window.get(), "TrackBar");
        LED = Control<LEDLabel>(window.get(), "LED");
        lblDIR = Control<QLabel>(window.get(), "lblDIR");
        lblSpeed = Control<QLabel>(window.get(), "lblSpeed");
        Label3D1 = Control<Label3D>(window.get(), "Label3D1");
        Panel1 = Control<QWidget>(window.get(), "Panel1");
        SpeedButton17 = Control<QAbstractButton>(window.get(), "SpeedButton17");
        SpeedButton19 = Control<QAbstractButton>(window.get(), "SpeedButton19");
        SpeedButton5 = Control<QAbstractButton>(window.get(), "SpeedButton5");
        BalloonHint1 = window->findChild<BalloonHint*>();
        // The Memory dialog never reads a phone book but the test's own.
        window->findChild<TfrmMem*>()->setMemoryFile({bookDir.file("Kalvoro.mem"), {}});
        window->show();
        window->activateWindow();
        // Keys are sent through windowHandle(), so the window must be on screen before a test
        // types anything.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override
    {
        // The window goes first because its callbacks write to this fixture's members, and because
        // an error raised while it closes should still land in `errors`. The handler holds `this`
        // as well and is removed next.
        window.reset();
        SetErrorBoxHandler({});
    }

    // The key letters of the files played, in order ("H" is star, "K" hash).
    std::string playedKeys() const
    {
        // A path is expected to be the program folder, one letter and ".wav". No separator is
        // added, so the folder must end with its own: with "/x/" the path "/x/5.wav" gives "5".
        const std::string dir = platform::ProgramDir();
        std::string keys;
        for (const std::string& path : played) {
            EXPECT_EQ(path.substr(0, dir.size()), dir) << path;
            EXPECT_EQ(path.substr(dir.size() + 1), ".wav") << path;
            keys += path.at(dir.size());
        }
        return keys;
    }

    QAbstractButton* button(const QString& caption) const
    {
        // Takes the first button with this caption, looking through nested children and the
        // dialogs' buttons too. A missing one is recorded as a failure and returned as null, so
        // callers must test the result.
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
            if (b->text() == caption)
                return b;
        ADD_FAILURE() << "no button " << caption.toStdString();
        return nullptr;
    }

    // Plays a little script: "[5]" clicks the keypad or command button with
    // that caption, "<Enter>" presses a named key, anything else is typed.
    // Keys go in through the window system, to whatever holds the focus.
    void act(const std::string& script)
    {
        // The ASSERTs here leave only this function: the calling test records the failure and
        // carries on. An opening "[" or "<" starts a name, so neither can be typed as a plain
        // character.
        QWindow* handle = window->windowHandle();
        for (size_t i = 0; i < script.size(); ++i) {
            const char c = script[i];
            if (c == '[' || c == '<') {
                const size_t end = script.find(c == '[' ? ']' : '>', i + 1);
                ASSERT_NE(end, std::string::npos) << script;
                const QString name = QString::fromStdString(script.substr(i + 1, end - i - 1));
                // Moves to the closing bracket, and the loop's own step then goes past it. In
                // "[5]2" the index jumps from 0 to 2, and "2" is read next.
                i = end;
                if (c == '[') {
                    if (QAbstractButton* b = button(name))
                        QTest::mouseClick(b, Qt::LeftButton);
                    continue;
                }
                static const std::map<QString, Qt::Key> keys = {
                    {"Enter", Qt::Key_Return}, {"KeypadEnter", Qt::Key_Enter}, {"Delete", Qt::Key_Delete},
                    {"Esc", Qt::Key_Escape},   {"Right", Qt::Key_Right},       {"Left", Qt::Key_Left}};
                ASSERT_TRUE(keys.count(name)) << name.toStdString();
                QTest::keyClick(handle, keys.at(name));
            } else {
                QTest::keyClick(handle, c);
            }
        }
    }

    TempDir bookDir;
    // Declared after `bookDir`, and reset in TearDown, so the folder outlives the window that
    // reads from it.
    std::unique_ptr<TfrmMain> window;
    std::vector<std::string> played;
    std::vector<int> pauses;
    std::function<void()> onPause;
    QStringList errors;
    // The window's controls, found by their names as a user finds them on screen.
    QSlider* TrackBar = nullptr;
    LEDLabel* LED = nullptr;
    QLabel* lblDIR = nullptr;
    QLabel* lblSpeed = nullptr;
    Label3D* Label3D1 = nullptr;
    QWidget* Panel1 = nullptr;
    QAbstractButton* SpeedButton17 = nullptr;
    QAbstractButton* SpeedButton19 = nullptr;
    QAbstractButton* SpeedButton5 = nullptr;
    BalloonHint* BalloonHint1 = nullptr;
};

TEST_F(MainWindowTest, StartsEmptyAt18WithTheSliderFocused)
{
    EXPECT_EQ(window->displayText(), "");
    EXPECT_EQ(lblDIR->text(), "");
    EXPECT_FALSE(window->directMode());
    EXPECT_EQ(TrackBar->value(), 18);
    EXPECT_EQ(lblSpeed->text(), "18ms");
    EXPECT_EQ(window->LastNumber, "");
    EXPECT_EQ(window->windowTitle(), "Kalvoro");
    EXPECT_FALSE(window->windowIcon().isNull());
    EXPECT_TRUE(BalloonHint1->isActive());
    EXPECT_EQ(BalloonHint1->shape(), BalloonHint::bsRoundRect);
    EXPECT_EQ(BalloonHint1->position(), BalloonHint::bpBelowRight);
    EXPECT_EQ(BalloonHint1->shadowDepth(), 8);
    EXPECT_EQ(BalloonHint1->borderColor(), QColor(Qt::black));
    EXPECT_EQ(BalloonHint1->font().family(), "MS Sans Serif");
    EXPECT_EQ(BalloonHint1->font().pointSize(), 8);

    // QApplication::focusWidget() is null while no window is active, so activation is waited for
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(QApplication::focusWidget(), TrackBar);
    {
        // Must exist before the script runs: the MEMORY click blocks inside the dialog until
        // something closes it.
        ModalAnswerer closeMemory([](QWidget* modal) { modal->close(); });
        act("[5][RE/DIAL][DIRECT][MEMORY]");
        EXPECT_TRUE(closeMemory.answered);
    }
    // The window's own focus: which window is active after the dialog is the
    // window manager's business, and the offscreen platform has none.
    EXPECT_EQ(window->focusWidget(), TrackBar) << "a speed button took the focus";
}

// A translated or restyled caption cannot change what a key enters.
TEST_F(MainWindowTest, AKeyIsKnownByItsPlaceOnThePadNotByItsCaption)
{
    for (int n = 1; n <= 16; ++n) {
        auto* key = testsupport::Control<QAbstractButton>(window.get(), ("SpeedButton" + std::to_string(n)).c_str());
        // The caption is wiped before the click, so a handler that read it would enter "?" or
        // nothing.
        key->setText(QStringLiteral("?"));
        QTest::mouseClick(key, Qt::LeftButton);
    }
    // The fifteenth button, the hash key, enters "+", which stands for hash in the display.
    EXPECT_EQ(window->displayText(), "123A456B789C*0+D");
}

TEST_F(MainWindowTest, FixedSizeWithMinimiseButNoMaximise)
{
    EXPECT_EQ(window->size(), QSize(256, 193));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    EXPECT_EQ(window->minimumSize(), QSize(256, 193));
    EXPECT_EQ(window->maximumSize(), QSize(256, 193));
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
}

// One script and the state expected once all of it has run. `display` is what is left at the end,
// so it is empty after a completed dial pass.
struct EntryRow {
    const char* script;
    const char* display;
    const char* played;  // key letters of the files played
    const char* last;    // LastNumber afterwards
    const char* mark;    // lblDIR's caption afterwards
};

// Dialing clears the display and remembers the number; dialing with an empty display repeats the
// remembered one. So "123<KeypadEnter><Enter>" plays "123" twice. In direct mode a key dials at
// once: "[DIRECT]12" makes two passes and leaves "2" as the last number, while "12[DIRECT]3" dials
// the waiting digits along with the new one. A typed "#" enters nothing, since the hash key is
// typed as "+"; its file letter is "K", but LastNumber keeps "+".
const EntryRow kEntryRows[] = {
    {"[5][5][0]", "550", "", "", ""},
    {"[5][5][0][RE/DIAL]", "", "550", "550", ""},
    {"[*][0][#][D]", "*0+D", "", "", ""},
    {"[1][2][3][A][4][5][6][B][7][8][9][C]", "123A456B789C", "", "", ""},
    {"b", "B", "", "", ""},
    {"#E", "", "", "", ""},
    {"12*+aBcd", "12*+ABCD", "", "", ""},
    {"1m2M3", "123", "", "", ""},  // the Memory dialog opens twice and is closed unpicked
    {"12.-x", "12", "", "", ""},   // "." must not count as Delete
    {"123<Enter>", "", "123", "123", ""},
    {"123<KeypadEnter><Enter>", "", "123123", "123", ""},
    {"<Enter>", "", "", "", ""},
    {"[RE/DIAL]", "", "", "", ""},
    {"12<Delete>", "", "", "", ""},
    {"12[CLEAR]", "", "", "", ""},
    {"123<Enter>45<Delete>[RE/DIAL]", "", "123123", "123", ""},
    {"123<Enter>45[CLEAR]<Enter>", "", "123123", "123", ""},
    {"[DIRECT]12", "", "12", "2", "DIR"},
    {"[DIRECT][1][*][#]", "", "1HK", "+", "DIR"},
    {"12[DIRECT]3", "", "123", "123", "DIR"},
    {"[DIRECT][DIRECT]45", "45", "", "", ""},
};

// A fresh window for every row.
class KeypadKeyboardAndCommands : public MainWindowTest, public ::testing::WithParamInterface<EntryRow> {};

TEST_P(KeypadKeyboardAndCommands, Row)
{
    const EntryRow& row = GetParam();
    SCOPED_TRACE(row.script);
    // Whatever opens modally is closed at once, as a user would close it.
    QTimer closeModals;
    // A dialog opened by the script blocks act(), so the closing has to come from a timer that
    // goes on firing inside the dialog's own event loop. It repeats because a row can open more
    // than one.
    QObject::connect(&closeModals, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    closeModals.start(10);
    act(row.script);
    EXPECT_EQ(window->displayText(), row.display);
    EXPECT_EQ(playedKeys(), row.played);
    EXPECT_EQ(window->LastNumber, row.last);
    EXPECT_EQ(lblDIR->text().toStdString(), row.mark);
    // A row with a non-empty mark is one that ends in direct mode, so the label and the flag must
    // agree.
    EXPECT_EQ(window->directMode(), *row.mark != 0);
    // For the row that plays "550" this is three pauses of 18. The rows leave the slider at its
    // starting value.
    EXPECT_EQ(pauses, std::vector<int>(played.size(), 18)) << "one pause per tone, at the slider's position";
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Entry, KeypadKeyboardAndCommands, ::testing::ValuesIn(kEntryRows));

// The sixteen buttons carry the keypad table's captions, row by row.
TEST_F(MainWindowTest, KeypadButtonsFollowTheKeypadTable)
{
    for (std::size_t i = 0; i < dialer::kKeypad.size(); ++i) {
        // The table counts from 0 and the button names from 1: entry 14 belongs to SpeedButton15.
        const std::string name = "SpeedButton" + std::to_string(i + 1);
        const auto* b = testsupport::Control<QAbstractButton>(window.get(), name.c_str());
        EXPECT_EQ(b->text(), QString(QChar(dialer::kKeypad[i].caption))) << name;
    }
}

TEST_F(MainWindowTest, ArrowKeysMoveTheSliderInStepsOfTwo)
{
    // The positions build on each other, starting from 18. From 24 a step of two would give 26 and
    // stops at 25; from there the way down runs over odd values, and from 15 a further step stays
    // at 15.
    const std::pair<const char*, int> steps[] = {
        {"<Right>", 20}, {"<Right>", 22}, {"<Right>", 24}, {"<Right>", 25}, {"<Right>", 25}, {"<Left>", 23},
        {"<Left>", 21},  {"<Left>", 19},  {"<Left>", 17},  {"<Left>", 15},  {"<Left>", 15},
    };
    for (const auto& [key, position] : steps) {
        act(key);
        EXPECT_EQ(TrackBar->value(), position) << key;
        EXPECT_EQ(lblSpeed->text(), QString::number(position) + "ms");
    }
    // The dial pass paces itself by the slider.
    act("5<Enter>");
    // One digit gives one pause, at the 15 where the keys above left the slider.
    EXPECT_EQ(pauses, std::vector<int>{15});
}

// The same table as the Windows face's trackbar, keys through the window system.
TEST_F(MainWindowTest, SliderKeysMoveItAsATrackbarDoes)
{
    using testsupport::SliderKey;
    // The shared table names its keys without Qt, so they are translated here. at() throws for a
    // key that is absent from this map, so a new kind of key in the table needs an entry.
    const std::map<SliderKey, Qt::Key> keys = {
        {SliderKey::Left, Qt::Key_Left}, {SliderKey::Right, Qt::Key_Right},   {SliderKey::Up, Qt::Key_Up},
        {SliderKey::Down, Qt::Key_Down}, {SliderKey::PageUp, Qt::Key_PageUp}, {SliderKey::PageDown, Qt::Key_PageDown},
    };
    for (const testsupport::SliderKeyRow& row : testsupport::kSliderKeyRows) {
        SCOPED_TRACE(row.what);
        // Back to the starting value, so that a row does not depend on the one before it.
        TrackBar->setValue(18);
        for (int i = 0; i < row.presses; ++i)
            QTest::keyClick(window->windowHandle(), keys.at(row.key));
        EXPECT_EQ(TrackBar->value(), row.position);
        EXPECT_EQ(lblSpeed->text(), QString::number(row.position) + "ms");
    }
}

TEST_F(MainWindowTest, EachKeyIsHandledOnceWhereverItEnters)
{
    // Through the window system: to the slider, which ignores "5", so the key
    // travels on to the window as well.
    QTest::keyClick(window->windowHandle(), '5');
    // A key handled at the slider and again at the window would read "55".
    EXPECT_EQ(window->displayText(), "5");
    // Straight to the focused slider.
    QTest::keyClick(TrackBar, '6');
    EXPECT_EQ(window->displayText(), "56");
    // A key the slider takes still reaches the window, once.
    QTest::keyClick(TrackBar, Qt::Key_Right);
    // One press moves the slider from 18 to 20; handled twice it would be at 22.
    EXPECT_EQ(TrackBar->value(), 20);
    // With nothing focused the window itself gets the keys.
    TrackBar->clearFocus();
    // Sent to the window widget itself, as there is no focused control left to take it.
    QTest::keyClick(window.get(), '7');
    EXPECT_EQ(window->displayText(), "567");
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_EQ(playedKeys(), "567");
    EXPECT_EQ(window->LastNumber, "567");
}

TEST(VirtualKeys, QtKeysTranslateToTheCodesTheHandlersTest)
{
    // Letters and digits translate to their ASCII codes, but punctuation must not: "." is 46 in
    // ASCII, the same as the code for Delete, and the apostrophe is 39, the same as Right. Passing
    // those through would make a typed full stop clear the display, so they give 0, as does any
    // key in these rows without a code.
    const std::pair<int, int> rows[] = {
        {Qt::Key_Escape, 27}, {Qt::Key_Return, 13}, {Qt::Key_Enter, 13},     {Qt::Key_Delete, 46}, {Qt::Key_A, 'A'},
        {Qt::Key_Z, 'Z'},     {Qt::Key_0, '0'},     {Qt::Key_9, '9'},        {Qt::Key_Right, 39},  {Qt::Key_Up, 38},
        {Qt::Key_Period, 0},  {Qt::Key_Minus, 0},   {Qt::Key_Apostrophe, 0}, {Qt::Key_F1, 0},
    };
    for (const auto& [qtKey, vk] : rows)
        EXPECT_EQ(VirtualKeyFromQt(qtKey), vk) << std::hex << qtKey;
}

TEST_F(MainWindowTest, ALongNumberShowsTwentyTwoCellsAndDialsInFull)
{
    const std::string number = "12345678901234567890123";  // 23 characters
    // Compares drawn pictures and not captions, because the caption holds the full text whatever
    // the display has room for.
    const auto render = [this](const std::string& text) {
        window->setDisplayText(text);
        return LED->grab().toImage();
    };
    const QImage all = render(number);
    const QImage first22 = render(number.substr(0, 22));
    const QImage first21 = render(number.substr(0, 21));
    EXPECT_EQ(all, first22) << "the 23rd character was drawn";
    // Guards the check before it: if the display drew nothing at all, the 23 and 22 character
    // pictures would be equal too.
    EXPECT_NE(first22, first21) << "the 22nd character was not drawn";

    // The last render left 21 characters in the display, so the full number is put back before
    // dialing.
    window->setDisplayText(number);
    EXPECT_EQ(window->displayText(), number) << "the caption keeps every character";
    act("[RE/DIAL]");
    EXPECT_EQ(playedKeys(), number);
    EXPECT_EQ(window->LastNumber, number);
}

TEST_F(MainWindowTest, NoControlCoversTheDisplayedNumber)
{
    // Every segment lit in the display on its own must show in the whole window,
    // where the delay label overlaps the display's lower edge.
    window->setDisplayText("8888888888888888888888");
    const QImage led = LED->grab().toImage();
    const QImage whole = window->grab().toImage();
    // The display sits inside a panel, so its corner is mapped to window coordinates before the
    // two pictures are compared pixel by pixel. Adding it to image positions relies on one image
    // pixel for each widget pixel.
    const QPoint at = LED->mapTo(window.get(), QPoint(0, 0));
    const QRgb lit = QColor(Qt::black).rgb();
    int litPixels = 0;
    for (int y = 0; y < led.height(); ++y)
        for (int x = 0; x < led.width(); ++x) {
            // Background pixels are skipped: the delay label may cover those, but not a segment.
            if (led.pixel(x, y) != lit)
                continue;
            ++litPixels;
            ASSERT_EQ(whole.pixel(at.x() + x, at.y() + y), lit) << "segment pixel hidden at " << x << "," << y;
        }
    // Keeps an empty display from passing, as the loop above would then have compared nothing. The
    // bound is an average of 20 lit pixels in each of the 22 cells, 440 in all.
    EXPECT_GT(litPixels, 22 * 20);
}

TEST_F(MainWindowTest, DisplayAccessibleValueFollowsTheText)
{
    act("[5][5][0]");
    // Qt owns this interface, so it is not deleted here. The same pointer is asked again after
    // CLEAR, which shows that the value is read live and not copied when the interface is made.
    QAccessibleInterface* led = QAccessible::queryAccessibleInterface(LED);
    ASSERT_NE(led, nullptr);
    EXPECT_EQ(led->text(QAccessible::Value), "550");
    EXPECT_EQ(led->text(QAccessible::Name), "Number to dial");
    act("[CLEAR]");
    EXPECT_EQ(led->text(QAccessible::Value), "");
}

struct ControlRow {
    const char* name;
    // Relative to the parent widget. Panel1 fills the window from its corner, so for the controls
    // inside it these are window coordinates as well.
    QRect geometry;
    const char* text;  // caption; nullptr where the control has none
    const char* hint;
    const char* accessibleName;
};

TEST_F(MainWindowTest, EveryControlAtItsPlaceWithItsTexts)
{
    // The display's width follows from its cells: 22 columns of 9 pixels make 198. A change to the
    // column count has to change this row too.
    const ControlRow rows[] = {
        {"Panel1", {0, 0, 256, 193}, nullptr, "", ""},
        {"Bevel1", {8, 8, 233, 32}, nullptr, "", ""},
        {"lblDIR", {9, 9, 33, 20}, "", "Direct ON / OFF", "Direct mode"},
        {"LED", {42, 9, 198, 20}, nullptr, "Number to dial", "Number to dial"},
        {"lblSpeed", {9, 26, 231, 13}, "18ms", "Delay", "Delay"},
        {"SpeedButton1", {8, 48, 25, 25}, "1", "", "One"},
        {"SpeedButton2", {32, 48, 25, 25}, "2", "", "Two"},
        {"SpeedButton3", {56, 48, 25, 25}, "3", "", "Three"},
        {"SpeedButton4", {80, 48, 25, 25}, "A", "", "A"},
        {"SpeedButton5", {8, 72, 25, 25}, "4", "", "Four"},
        {"SpeedButton6", {32, 72, 25, 25}, "5", "", "Five"},
        {"SpeedButton7", {56, 72, 25, 25}, "6", "", "Six"},
        {"SpeedButton8", {80, 72, 25, 25}, "B", "", "B"},
        {"SpeedButton9", {8, 96, 25, 25}, "7", "", "Seven"},
        {"SpeedButton10", {32, 96, 25, 25}, "8", "", "Eight"},
        {"SpeedButton11", {56, 96, 25, 25}, "9", "", "Nine"},
        {"SpeedButton12", {80, 96, 25, 25}, "C", "", "C"},
        {"SpeedButton13", {8, 120, 25, 25}, "*", "", "Star"},
        {"SpeedButton14", {32, 120, 25, 25}, "0", "", "Zero"},
        {"SpeedButton15", {56, 120, 25, 25}, "#", "", "Hash"},
        {"SpeedButton16", {80, 120, 25, 25}, "D", "", "D"},
        {"SpeedButton17", {112, 48, 65, 25}, "RE/DIAL", "Dial / Redial", "Dial or redial"},
        {"SpeedButton19", {176, 48, 65, 25}, "CLEAR", "Clear display", "Clear"},
        {"SpeedButton20", {112, 72, 65, 25}, "DIRECT", "Dial directly from keyboard", "Direct"},
        {"SpeedButton18", {176, 72, 65, 25}, "MEMORY", "Dial from Memory", "Memory"},
        {"Label3D1", {116, 112, 118, 24}, "Kalvoro", "Double click for the About", ""},
        {"Bevel2", {8, 148, 233, 37}, nullptr, "", ""},
        {"TrackBar", {12, 152, 225, 29}, nullptr, "Delay between tones", "Delay between tones"},
    };
    for (const ControlRow& row : rows) {
        SCOPED_TRACE(row.name);
        auto* control = window->findChild<QWidget*>(row.name);
        // Ends the whole test, so the rows after a missing control are not checked in that run.
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->geometry(), row.geometry);
        // Panel1 is the one control placed directly in the window; the other rows expect it as
        // their parent. The name is compared through std::string because comparing two character
        // pointers would compare addresses.
        EXPECT_EQ(control->parentWidget(),
                  row.name == std::string("Panel1") ? static_cast<QWidget*>(window.get()) : Panel1);
        EXPECT_EQ(control->toolTip(), row.hint);
        EXPECT_EQ(control->accessibleName(), row.accessibleName);
        // `text` is compared only for buttons and labels, so the null entries of the other
        // controls are not read.
        if (auto* b = qobject_cast<QAbstractButton*>(control)) {
            EXPECT_EQ(b->text(), row.text);
            EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << "speed buttons never take the focus";
        } else if (auto* l = qobject_cast<QLabel*>(control)) {
            EXPECT_EQ(l->text(), row.text);
        }
    }
    const QColor paleYellow(255, 255, 128);
    EXPECT_EQ(lblDIR->palette().color(QPalette::Window), paleYellow);
    EXPECT_EQ(lblSpeed->palette().color(QPalette::Window), paleYellow);
    EXPECT_TRUE(lblDIR->autoFillBackground());
    EXPECT_TRUE(lblSpeed->autoFillBackground());
    EXPECT_TRUE(lblDIR->font().bold());
    EXPECT_TRUE(lblSpeed->font().bold());
    // The alignment value carries vertical bits as well; the mask leaves just the horizontal part
    // to compare.
    EXPECT_EQ(lblDIR->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(LED->columns(), 22);
    EXPECT_EQ(LED->rows(), 1);
    EXPECT_EQ(LED->backColor(), paleYellow);
    // Same colour as the background, so unlit segments do not show.
    EXPECT_EQ(LED->unlitColor(), paleYellow);
    EXPECT_EQ(LED->litColor(), QColor(Qt::black));
    EXPECT_TRUE(Label3D1->font().bold());
    EXPECT_EQ(Label3D1->font().pointSize(), 14);
    EXPECT_EQ(Label3D1->palette().color(QPalette::WindowText), Label3D1->palette().color(QPalette::Dark));
    EXPECT_EQ(SpeedButton17->palette().color(QPalette::ButtonText), QColor(Qt::black));
    EXPECT_EQ(TrackBar->minimum(), 15);
    EXPECT_EQ(TrackBar->maximum(), 25);
    EXPECT_EQ(TrackBar->singleStep(), 2);
    EXPECT_EQ(TrackBar->pageStep(), 2);
    EXPECT_EQ(TrackBar->tickInterval(), 1);
    EXPECT_EQ(TrackBar->tickPosition(), QSlider::TicksBelow);
    EXPECT_EQ(TrackBar->orientation(), Qt::Horizontal);
    EXPECT_EQ(window->font().family(), "MS Sans Serif");
    EXPECT_EQ(window->font().pointSize(), 8);
    EXPECT_EQ(window->font().styleHint(), QFont::SansSerif);
}

TEST_F(MainWindowTest, EveryCaptionFitsItsControl)
{
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        // findChildren also descends into the dialogs that belong to the window, hence this
        // filter.
        if (b->window() != window.get())
            continue;  // the dialogs' own buttons are checked with the dialogs
        SCOPED_TRACE(b->objectName().toStdString());
        // The size hint is the room the style wants for the caption with its margins; a larger one
        // than the fixed button means clipped text.
        EXPECT_LE(b->sizeHint().width(), b->width()) << b->text().toStdString();
        EXPECT_LE(b->sizeHint().height(), b->height());
    }
    // The widest captions the labels get: the mark, the slowest delay, the title.
    act("[DIRECT]");
    TrackBar->setValue(25);
    // Makes sure the wide captions are really in place; otherwise the loop below could measure an
    // empty label and pass.
    ASSERT_EQ(lblDIR->text(), "DIR");
    ASSERT_EQ(lblSpeed->text(), "25ms");
    for (QLabel* label : {lblDIR, lblSpeed, static_cast<QLabel*>(Label3D1)}) {
        SCOPED_TRACE(label->objectName().toStdString());
        // Measured with the label's own font, since these labels are bold and the title is larger
        // than the window's font.
        const QFontMetrics fm(label->font());
        const QRect needed = fm.boundingRect(label->text());
        // The relief takes one more pixel on each side.
        EXPECT_LE(needed.width() + 2, label->width());
        EXPECT_LE(fm.height(), label->height());
    }
}

TEST_F(MainWindowTest, CommandHintsShowAsBalloonsAndTheKeypadHasNone)
{
    // Sends the tooltip event directly instead of waiting for the pointer to rest, and returns the
    // global point it used so that the balloon's place can be compared with it.
    const auto hover = [](QWidget* w) {
        const QPoint local = w->rect().center();
        QHelpEvent help(QEvent::ToolTip, local, w->mapToGlobal(local));
        QApplication::sendEvent(w, &help);
        return w->mapToGlobal(local);
    };
    hover(SpeedButton5);
    EXPECT_EQ(BalloonHint1->balloon(), nullptr) << "the keypad has no hints";

    const QPoint pointer = hover(SpeedButton19);
    // Fetched after the hover, since there was no balloon before it.
    QWidget* balloon = BalloonHint1->balloon();
    ASSERT_NE(balloon, nullptr);
    EXPECT_TRUE(balloon->isVisible());
    EXPECT_EQ(balloon->accessibleName(), "Clear display");
    // The balloon is set to open below and to the right, so neither its left nor its top edge may
    // lie before the pointer.
    EXPECT_GE(balloon->geometry().left(), pointer.x());
    EXPECT_GE(balloon->geometry().top(), pointer.y());
}

// The window's own Memory dialog, over a phone book of the test's, answered
// from inside its modal show.
class MemoryCommand : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        mem = window->findChild<TfrmMem*>();
        ASSERT_NE(mem, nullptr);
        // Starts on a book without entries. The loop in useBook then stores nothing, so tests that
        // need a name call it again.
        useBook({});
    }

    // A fresh phone book holding these name=number lines.
    void useBook(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        // The counter gives each call a new path, so entries stored for an earlier book cannot
        // turn up in the next one.
        const std::string path = dir.file("Kalvoro" + std::to_string(++books) + ".mem");
        for (const auto& [name, number] : entries)
            phonebook::PhoneBook({path, {}}).StoreEntry(name, number);
        mem->setMemoryFile({path, {}});
    }

    // Runs the script while the next modal window is open.
    std::unique_ptr<ModalAnswerer> answerWith(std::function<void(QDialog*)> answer)
    {
        // `answer` is copied into the closure because it runs after this function has returned.
        // The result has to stay alive until the script that opens the dialog is done.
        return std::make_unique<ModalAnswerer>([this, answer](QWidget* modal) {
            ++shows;
            auto* dialog = qobject_cast<QDialog*>(modal);
            EXPECT_EQ(dialog, mem);
            // A modal window that is no QDialog is counted and reported by the check above, but
            // not answered.
            if (dialog != nullptr)
                answer(dialog);
        });
    }

    static void pressEnter(QDialog* dialog)
    {
        QTest::keyClick(testsupport::Control<QListWidget>(dialog, "ListBox"), Qt::Key_Return);
    }

    TempDir dir;
    int books = 0;
    int shows = 0;
    // Owned by the main window, so it must not be used once the base TearDown has destroyed that
    // window.
    TfrmMem* mem = nullptr;
};

TEST_F(MemoryCommand, DialsAPickedNumber)
{
    // A pick answers OK with its number: it replaces the display and is dialed at once.
    useBook({{"Anna", "123"}});
    {
        auto answerer = answerWith(pressEnter);
        // "45" is typed first so that there is something in the display for the pick to replace.
        // The "m" returns only after the dialog has been answered.
        act("45m");
    }
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(playedKeys(), "123");
    EXPECT_EQ(window->LastNumber, "123");
    EXPECT_EQ(window->displayText(), "");

    // Cancel: the display keeps what it held.
    {
        auto answerer = answerWith([](QDialog* dialog) { dialog->reject(); });
        act("67M");
    }
    EXPECT_EQ(shows, 2);
    EXPECT_EQ(window->displayText(), "67");
    // `played` keeps growing through the test, so an unchanged "123" means that no tone was added
    // after the first pick.
    EXPECT_EQ(playedKeys(), "123");

    // The MEMORY button does the same; an OK with an empty number dials nothing.
    useBook({{"Empty", ""}});
    {
        // The empty number replaces the "67" left in the display. It must not fall through to a
        // redial, which is what RE/DIAL does with an empty display, so neither the tones nor the
        // last number change.
        auto answerer = answerWith(pressEnter);
        act("[MEMORY]");
    }
    EXPECT_EQ(shows, 3);
    EXPECT_EQ(window->displayText(), "");
    EXPECT_EQ(playedKeys(), "123");
    EXPECT_EQ(window->LastNumber, "123");
}

TEST_F(MemoryCommand, TheDialogIsMadeOnceAndReused)
{
    useBook({{"Anna", "9"}});
    for (int run = 0; run < 2; ++run) {
        auto answerer = answerWith(pressEnter);
        act("[MEMORY]");
    }
    EXPECT_EQ(shows, 2);
    // Both openings dial the same single entry, which shows that the dialog still works the second
    // time.
    EXPECT_EQ(playedKeys(), "99");
    EXPECT_EQ(window->findChildren<TfrmMem*>().size(), 1);
    // A second editor would mean that one is created at each opening instead of being kept.
    EXPECT_EQ(mem->findChildren<QDialog*>().size(), 1) << "the Memory dialog's one item editor";
}

TEST_F(MemoryCommand, AFailureInAHandlerIsShownAndTheProgramGoesOn)
{
    {
        auto answerer = answerWith([](QDialog* dialog) {
            // A double-click on the empty list fails; the dialog stays open.
            QTest::mouseDClick(testsupport::Control<QListWidget>(dialog, "ListBox")->viewport(), Qt::LeftButton);
            dialog->reject();
        });
        act("1m");
    }
    // ASSERT, as front() needs an element.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.front(), "List index out of bounds.");
    // The "1" typed before the failure is still in the display, so Enter dials "12".
    act("2<Enter>");
    EXPECT_EQ(playedKeys(), "12");
}

TEST_F(MemoryCommand, TheRealErrorBoxIsTitledKalvoro)
{
    // Without a handler the message goes to a message box, which blocks until it is answered.
    SetErrorBoxHandler({});  // the real message box this time
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    std::unique_ptr<ModalAnswerer> boxAnswerer;
    auto answerer = answerWith([&](QDialog* dialog) {
        // Made only once the Memory dialog is already up, so the next modal window it can meet is
        // the message box. It has to be in place before the double-click, which does not return
        // until the box is closed. The variable itself lives outside the closure, so the answerer
        // stays alive through the rest of the dialog's show.
        boxAnswerer = std::make_unique<ModalAnswerer>([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (box == nullptr) {
                ADD_FAILURE() << "not a message box: " << modal->metaObject()->className();
                // An unexpected window is closed all the same; left open, it would block the test
                // for good.
                modal->close();
                return;
            }
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            box->button(QMessageBox::Ok)->click();
        });
        QTest::mouseDClick(testsupport::Control<QListWidget>(dialog, "ListBox")->viewport(), Qt::LeftButton);
        // Runs after the box is gone, and closes the dialog so that act() can return.
        dialog->reject();
    });
    act("m");
    EXPECT_EQ(title, "Kalvoro");
    EXPECT_EQ(text, "List index out of bounds.");
    EXPECT_EQ(icon, QMessageBox::Critical);
    act("5");
    EXPECT_EQ(window->displayText(), "5");
}

TEST_F(MainWindowTest, DoubleClickOnTheTitleShowsTheAboutBox)
{
    QString title, text;
    ModalAnswerer answerer([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            title = box->windowTitle();
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        } else {
            modal->close();
        }
    });
    // A made-up version, so that finding it in the text proves that the box reads it from the
    // application object. It is cleared again before the checks, and other tests in the same
    // process do not see it.
    QCoreApplication::setApplicationVersion(QStringLiteral("9.8.7"));
    QTest::mouseDClick(Label3D1, Qt::LeftButton);
    QCoreApplication::setApplicationVersion(QString());
    EXPECT_TRUE(answerer.answered);
    EXPECT_EQ(title, "Kalvoro");
    // The version, the licence by its name, and where its text is.
    EXPECT_TRUE(text.startsWith("Kalvoro 9.8.7\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("GPL-3.0-or-later")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QString::fromStdString(platform::LicenceFile()))) << text.toStdString();
    EXPECT_TRUE(window->isVisible());
}

// The About box's licence text: the system's GPL for an installed copy (the
// package carries none of its own), the LICENSE beside any other copy.
TEST(LicenceFile, TheSystemsCopyWhenInstalledElseTheOneBesideTheProgram)
{
    // For an installed copy the folder plays no part in the answer.
    EXPECT_EQ(platform::LicenceFile("/usr/lib/kalvoro/", true), "/usr/share/common-licenses/GPL-3");
    // The folder is joined to the file name as it stands, so it must end with a slash.
    EXPECT_EQ(platform::LicenceFile("/home/u/kalvoro/bin/", false), "/home/u/kalvoro/bin/LICENSE");
    // The build folder's programs (this test's among them) have it beside them.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(platform::LicenceFile())));
}

TEST_F(MainWindowTest, EscapeClosesWhateverTheDisplayHolds)
{
    act("12<Esc>");
    EXPECT_FALSE(window->isVisible());
    // Escape closes the window and does not dial the "12" that was waiting.
    EXPECT_EQ(playedKeys(), "");
}

// Runs the application's message loop until it ends by itself, or fails after 5 s.
bool runUntilTheLoopEnds()
{
    // The guard turns a loop that would never end into a false result. It is a local object, so
    // returning early also cancels it, and it cannot quit a later loop.
    bool timedOut = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::quit();
    });
    guard.start(5000);
    QApplication::exec();
    return !timedOut;
}

TEST_F(MainWindowTest, EscapeDuringAPassEndsTheProgramAfterThePass)
{
    std::vector<bool> visibleAtTone;
    // Visibility is noted before Escape is posted, so the first tone still sees the window.
    onPause = [&] {
        visibleAtTone.push_back(window->isVisible());
        // Posted on the first tone only, and queued rather than sent: it takes effect when the
        // pass next lets events through, as a key pressed during dialing would. The queue owns the
        // event and deletes it.
        if (pauses.size() == 1)
            QCoreApplication::postEvent(
                TrackBar, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b")));
    };
    window->setDisplayText("1234");
    // Deferred until the loop is running, because a quit requested before exec() would not end it.
    QTimer::singleShot(0, [this] { QTest::mouseClick(SpeedButton17, Qt::LeftButton); });
    ASSERT_TRUE(runUntilTheLoopEnds());
    EXPECT_EQ(playedKeys(), "1234") << "the pass runs to its end";
    // One entry for each of the four tones. The window is gone from the second tone on, yet the
    // remaining digits are still played.
    EXPECT_EQ(visibleAtTone, (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(window->LastNumber, "1234");
    // The pass finishes its usual work of remembering the number and clearing the display, even
    // with the window closed.
    EXPECT_EQ(window->displayText(), "");
    EXPECT_FALSE(window->isVisible());
}

TEST_F(MainWindowTest, TheCloseBoxEndsTheProgram)
{
    // Closes the native window, the way a window system's close request arrives, and not the
    // widget. It is deferred so that the loop is already running.
    QTimer::singleShot(0, [this] { window->windowHandle()->close(); });
    // Nothing here calls quit except the guard, so a true result means that closing the window
    // ended the loop.
    ASSERT_TRUE(runUntilTheLoopEnds());
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
