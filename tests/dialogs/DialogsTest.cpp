// SPDX-License-Identifier: GPL-3.0-or-later
// The Memory dialog and the item editor, shown modally under the offscreen
// platform and driven by simulated keys and clicks. Each modal show is driven
// by a script of steps, one per turn of the event loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/ErrorBox.h"
#include "forms/ModalResult.h"
#include "forms/UfrmEdit.h"
#include "forms/UfrmMem.h"
#include "phonebook/PhoneBook.h"
#include "platform/FileLayer.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TempDir.h"

namespace {

// The phone book kept in the file at `path`, with nothing shipped beside it.
phonebook::PhoneBook Book(const std::string& path)
{
    return phonebook::PhoneBook({path, {}});
}

using testsupport::CloseLeftovers;
using testsupport::RunScript;

// Keeps the order shown, so comparing the result checks the sorting as well as the names.
QStringList Items(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// Needs exactly one match, so it cannot pick a name that is listed twice. A failed ASSERT leaves
// this helper alone; the calling step goes on with the selection as it was.
void SelectName(QListWidget* list, const QString& name)
{
    const auto found = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    list->setCurrentItem(found.front());
}

// True means that chattr ended with status 0, which lets a test skip where the mark is not
// supported or not permitted. The immutable mark stops writes by root too, which permission bits
// would not.
bool Chattr(const std::string& flag, const std::string& path)
{
    const std::string cmd = "chattr " + flag + " '" + path + "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Gives each test a Memory dialog on a phone book in a fresh directory, with error messages
// collected instead of shown. A test queues its steps with RunScript() and then calls exec(),
// whose event loop runs them; what the steps noted is checked after exec() returns.
class Dialogs : public testing::Test {
protected:
    void SetUp() override
    {
        testsupport::StartTest();
        path = dir.file("Kalvoro.mem");
        mem = std::make_unique<TfrmMem>();
        // The dialog's own item editor.
        edit = mem->findChild<TfrmEdit*>();
        // The lookups of the editor's controls below need this pointer, so set-up stops here
        // without it.
        ASSERT_NE(edit, nullptr);
        mem->setMemoryFile({path, {}});
        using testsupport::Control;
        ListBox = Control<QListWidget>(mem.get(), "ListBox");
        SpeedButton1 = Control<QToolButton>(mem.get(), "SpeedButton1");
        SpeedButton2 = Control<QToolButton>(mem.get(), "SpeedButton2");
        SpeedButton3 = Control<QToolButton>(mem.get(), "SpeedButton3");
        Label1 = Control<QLabel>(edit, "Label1");
        Label2 = Control<QLabel>(edit, "Label2");
        edtQRA = Control<QLineEdit>(edit, "edtQRA");
        edtNumber = Control<QLineEdit>(edit, "edtNumber");
        btnOk = Control<QPushButton>(edit, "btnOk");
        btnCancel = Control<QPushButton>(edit, "btnCancel");
        // Messages go into a list because a real error box would open a modal loop of its own and
        // hold up the script.
        SetErrorBoxHandler([this](const QString& message) { errors << message; });
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, &CloseLeftovers);
        // If a step fails to end a dialog, exec() would wait for ever; modal loops still deliver
        // timers, so CloseLeftovers is called after ten seconds. The time runs for the whole test,
        // all rows of a table together.
        watchdog.start(10000);
    }

    // The handler captures this fixture, so it has to be taken off before the fixture is
    // destroyed.
    void TearDown() override { SetErrorBoxHandler({}); }

    // Types text into an edit as keys, replacing what it held.
    static void Retype(QLineEdit* edit, const QString& text)
    {
        // Done with keys and not setText(), so that the field's own filter and limit see the
        // input. The parameter hides the fixture's member of the same name.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

    // Declared before mem and so destroyed after it: the dialog goes first, then the directory
    // object.
    TempDir dir;
    std::string path;
    std::unique_ptr<TfrmMem> mem;
    // Found as a child of mem, which owns it; it and the control pointers below are valid as long
    // as mem lives.
    TfrmEdit* edit = nullptr;
    // Tests compare the whole list, so an unexpected extra message fails them as well.
    QStringList errors;
    QTimer watchdog;
    // The windows' controls, found by their names as a user finds them on screen.
    QListWidget* ListBox = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* edtQRA = nullptr;
    QLineEdit* edtNumber = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};

TEST_F(Dialogs, WindowsAreBuiltAsDefined)
{
    EXPECT_EQ(mem->windowTitle(), "Memory");
    EXPECT_EQ(mem->size(), QSize(209, 294));
    // Equal smallest and largest sizes mean that the user cannot resize the window.
    EXPECT_EQ(mem->minimumSize(), mem->maximumSize());
    EXPECT_EQ(mem->pos(), QPoint(231, 108));
    EXPECT_EQ(ListBox->geometry(), QRect(4, 4, 201, 251));
    // On screen the buttons stand in the order 1, 3, 2, at x = 8, 40 and 72.
    EXPECT_EQ(SpeedButton1->geometry(), QRect(8, 260, 30, 30));
    EXPECT_EQ(SpeedButton3->geometry(), QRect(40, 260, 30, 30));
    EXPECT_EQ(SpeedButton2->geometry(), QRect(72, 260, 30, 30));
    for (QToolButton* b : {SpeedButton1, SpeedButton3, SpeedButton2}) {
        EXPECT_TRUE(b->text().isEmpty());
        EXPECT_EQ(b->iconSize(), QSize(25, 25));
        // A picture that failed to load would give a null pixmap here.
        EXPECT_FALSE(b->icon().pixmap(25, 25).isNull());
        // Without focus of their own the buttons leave it with the list, so Enter, Delete and
        // Escape still reach the list after a click.
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
    }

    EXPECT_EQ(edit->windowTitle(), "Memory item");
    EXPECT_EQ(edit->size(), QSize(330, 69));
    EXPECT_EQ(edit->pos(), QPoint(220, 127));
    EXPECT_EQ(Label1->text(), "QRA");
    EXPECT_EQ(Label2->text(), "Number");
    // The captions keep their places and are never cut, whatever font stands in.
    EXPECT_EQ(Label1->pos(), QPoint(8, 12));
    EXPECT_EQ(Label2->pos(), QPoint(8, 40));
    for (QLabel* label : {Label1, Label2}) {
        // The label must be at least as wide as its caption needs in the font in use, yet end no
        // further right than the name field begins, at x = 76.
        EXPECT_GE(label->width(), label->sizeHint().width());
        EXPECT_LE(label->geometry().right(), edtQRA->x());
    }
    EXPECT_EQ(edtQRA->geometry(), QRect(76, 8, 245, 21));
    EXPECT_EQ(edtNumber->geometry(), QRect(76, 36, 77, 21));
    // The number's limit of eight typed keys is its validator's (see the
    // typing and paste tests): a length limit would cut a paste before it is filtered.
    EXPECT_NE(edtNumber->validator(), nullptr);
    EXPECT_EQ(btnOk->geometry(), QRect(164, 36, 75, 25));
    EXPECT_EQ(btnCancel->geometry(), QRect(244, 36, 75, 25));
    EXPECT_EQ(btnOk->text(), "O&k");
    EXPECT_EQ(btnCancel->text(), "Cancel");
    for (QPushButton* b : {btnOk, btnCancel}) {
        // In a QDialog an auto-default button is pressed by Enter in a line edit. Here Enter has
        // to move the focus instead, so both flags must be off.
        EXPECT_FALSE(b->autoDefault());
        EXPECT_FALSE(b->isDefault());
    }
    // The tick has its own grey image for the disabled state.
    const QImage normal = btnOk->icon().pixmap(16, 16, QIcon::Normal).toImage();
    const QImage disabled = btnOk->icon().pixmap(16, 16, QIcon::Disabled).toImage();
    EXPECT_FALSE(normal.isNull());
    EXPECT_NE(normal, disabled);
    // Tab order: name, number, OK, Cancel.
    EXPECT_EQ(edtQRA->nextInFocusChain(), edtNumber);
    EXPECT_EQ(edtNumber->nextInFocusChain(), btnOk);
    EXPECT_EQ(btnOk->nextInFocusChain(), btnCancel);
}

TEST_F(Dialogs, ListSortedWithFirstSelected)
{
    // Stored after SetUp gave the dialog its path, so the dialog has to read the file when it is
    // shown and not when it is built.
    Book(path).StoreEntry("Petr", "1");
    Book(path).StoreEntry("Anna", "2");
    Book(path).StoreEntry("Karel", "3");
    Book(path).StoreEntry("bob", "4");
    // The steps are queued before exec() and run inside its loop; called the other way round,
    // exec() would wait with nothing to end it.
    RunScript({
        [&] {
            // A plain byte comparison would put "bob" last, since small letters come after
            // capitals.
            EXPECT_EQ(Items(ListBox), QStringList({"Anna", "bob", "Karel", "Petr"}));
            EXPECT_EQ(ListBox->currentRow(), 0);
            EXPECT_TRUE(ListBox->currentItem()->isSelected());
            // The window system activates the dialog in its own time on a busy machine.
            QTest::qWaitFor([&] { return mem->focusWidget() == ListBox; }, 2000);
            EXPECT_EQ(mem->focusWidget(), ListBox);
        },
        [&] { QTest::keyClick(ListBox, Qt::Key_Escape); },
    });
    EXPECT_EQ(mem->exec(), mrCancel);
    EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();
}

// Under the C locale marked letters still stand beside their base letters.
TEST_F(Dialogs, ListSortedNeutrallyWhenTheLocaleNamesNoLanguage)
{
    // Holds the current default locale. The default is shared by the whole process, so it is put
    // back at the end or later tests would sort by this one.
    const QLocale before;
    QLocale::setDefault(QLocale::c());
    // The literals are split after some hex escapes because a following letter from a to f, as in
    // "apek", would be read as another hex digit.
    for (const char* name : {"Zden\xC4\x9Bk",
                             "\xC4\x8C"
                             "apek",
                             "Adam", "\xC5\xA0imon", "Cyril"})
        Book(path).StoreEntry(name, "1");
    RunScript({[&] {
        // By their bytes the marked capitals would come after Z, so "Čapek" in second place shows
        // that the comparison goes by letters.
        EXPECT_EQ(Items(ListBox), QStringList({"Adam", QString::fromUtf8("Čapek"), "Cyril", QString::fromUtf8("Šimon"),
                                               QString::fromUtf8("Zdeněk")}));
        QTest::keyClick(ListBox, Qt::Key_Escape);
    }});
    EXPECT_EQ(mem->exec(), mrCancel);
    QLocale::setDefault(before);
}

// The list shows the core's order for the user's language: in Czech, Č is a
// letter after C and CH one after H.
TEST_F(Dialogs, ListShowsTheCoresOrderForTheUsersLanguage)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
    // Seven names are stored but six are listed: "Anna" finds the entry "anna", which keeps its
    // first spelling.
    for (const char* name : {"Hana", "chalupa",
                             "\xC4\x8C"
                             "apek",
                             "Cyril", "2 Pavel", "anna", "Anna"})
        Book(path).StoreEntry(name, "1");
    RunScript({[&] {
        // "Čapek" follows "Cyril" although a comes before y, because the first letter already
        // decides; "chalupa" follows "Hana" for the same reason. The digit sorts before the
        // letters.
        EXPECT_EQ(Items(ListBox),
                  QStringList({"2 Pavel", "anna", "Cyril", QString::fromUtf8("Čapek"), "Hana", "chalupa"}));
        EXPECT_EQ(ListBox->currentRow(), 0);
        QTest::keyClick(ListBox, Qt::Key_Escape);
    }});
    EXPECT_EQ(mem->exec(), mrCancel);
    QLocale::setDefault(before);
}

// A click below the names keeps the selection shown, and Enter picks that one.
TEST_F(Dialogs, ClickBelowTheNamesKeepsTheSelectionEnterActsOn)
{
    Book(path).StoreEntry("Petr", "123");
    Book(path).StoreEntry("Anna", "5");
    RunScript({[&] {
        // Anna is selected when the dialog opens, so choosing Petr makes a lost or reset selection
        // show.
        SelectName(ListBox, "Petr");
        const QPoint below(20, ListBox->viewport()->height() - 5);
        // Makes sure the point is really below the names. An ASSERT in a step returns from that
        // lambda alone, and the dialog is then still open.
        ASSERT_FALSE(ListBox->indexAt(below).isValid());
        QTest::mouseClick(ListBox->viewport(), Qt::LeftButton, {}, below);
        ASSERT_NE(ListBox->currentItem(), nullptr);
        EXPECT_EQ(ListBox->currentItem()->text(), "Petr");
        EXPECT_TRUE(ListBox->currentItem()->isSelected());
        // A double-click on the empty area acts on the selected name as well, and it is what ends
        // exec() with mrOk.
        QTest::mouseDClick(ListBox->viewport(), Qt::LeftButton, {}, below);
    }});
    EXPECT_EQ(mem->exec(), mrOk);
    EXPECT_EQ(mem->pickedNumber(), "123");
}

// A number longer than the field's typing limit is shown whole and stored
// whole when the user changes nothing; typing cannot make it longer.
TEST_F(Dialogs, EditKeepsALongStoredNumberWhole)
{
    // Written straight into the file, because the field would not let twelve digits be typed.
    WriteBytes(path, "[Memory]\r\nPetr=123456789012\r\n");
    RunScript({
        [&] { SpeedButton3->click(); },
        [&] {
            EXPECT_EQ(edtNumber->text(), "123456789012");
            edtNumber->setFocus();
            // Moves to the end without selecting, so that the 9 would be appended and not replace
            // a selection.
            edtNumber->end(false);
            QTest::keyClicks(edtNumber, "9");
            EXPECT_EQ(edtNumber->text(), "123456789012");
            QTest::mouseClick(btnOk, Qt::LeftButton);
        },
        [&] { QTest::keyClick(ListBox, Qt::Key_Escape); },
    });
    EXPECT_EQ(mem->exec(), mrCancel);
    // OK was pressed with nothing changed, so the file must be the same to the byte, including all
    // twelve digits.
    EXPECT_EQ(ReadBytes(path), "[Memory]\r\nPetr=123456789012\r\n");
}

TEST_F(Dialogs, AddStoresTheEntry)
{
    // An existing entry lets the test tell the two orders apart: the list is sorted, while the
    // file keeps the order of storing.
    Book(path).StoreEntry("Petr", "1");
    RunScript({
        [&] { SpeedButton1->click(); },  // stays in the editor's modal loop
        [&] {
            EXPECT_TRUE(edit->isVisible());
            EXPECT_EQ(edit->focusWidget(), edtQRA);
            EXPECT_TRUE(edtQRA->text().isEmpty());
            QTest::keyClicks(edtQRA, "Anna");
            QTest::keyClicks(edtNumber, "456");
        },
        [&] { QTest::mouseClick(btnOk, Qt::LeftButton); },
        [&] {
            // This step runs after the first step's click has returned, that is, once the editor
            // is closed and the list is filled again.
            EXPECT_FALSE(edit->isVisible());
            EXPECT_EQ(Items(ListBox), QStringList({"Anna", "Petr"}));
            EXPECT_EQ(ListBox->currentRow(), 0);
            QTest::keyClick(ListBox, Qt::Key_Escape);
        },
    });
    EXPECT_EQ(mem->exec(), mrCancel);
    // The new entry goes to the end of its section although the list shows Anna first.
    EXPECT_EQ(ReadBytes(path), "[Memory]\r\nPetr=1\r\nAnna=456\r\n");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();
}

// A portable copy whose folder cannot be written keeps its phone book in the
// user's folder: the first store says so in a box naming the file; the next
// says nothing.
TEST_F(Dialogs, FirstStoreOfAMovedPhoneBookSaysWhereItLives)
{
    const std::string moved = dir.file("data") + "/Kalvoro.mem";
    // The book lives at the first path and the second names the program's own copy; true marks the
    // book as moved, which is what calls for the notice.
    mem->setMemoryFile({moved, dir.file("program-Kalvoro.mem"), true});
    QStringList told;
    // Builds the three steps of one addition: open the editor, fill it in and press OK, answer a
    // box if there is one. The name is captured by value because the steps run after this function
    // has returned.
    auto add = [&](const char* name) {
        return std::vector<testsupport::Step>{
            [&] { SpeedButton1->click(); },
            [&, name] {
                QTest::keyClicks(edtQRA, name);
                QTest::keyClicks(edtNumber, "1");
                QTest::mouseClick(btnOk, Qt::LeftButton);  // a box, if any, stays in its loop
            },
            [&] {
                // The same step serves both additions: with no box open the active modal widget is
                // the Memory dialog, the cast gives null and nothing is done.
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    told << box->windowTitle() + ": " + box->text();
                    QTest::keyClick(box, Qt::Key_Return);
                }
            },
        };
    };
    std::vector<testsupport::Step> steps = add("Anna");
    for (auto& step : add("Petr"))
        steps.push_back(step);
    steps.push_back([&] { QTest::keyClick(ListBox, Qt::Key_Escape); });
    RunScript(steps);
    EXPECT_EQ(mem->exec(), mrCancel);
    // Two entries were stored but one notice is expected, so a box after the second store would
    // fail here.
    EXPECT_EQ(told, QStringList({"Kalvoro: The program's folder cannot be written to, so the phone book is now kept "
                                 "here: " +
                                 QString::fromStdString(moved)}));
    EXPECT_EQ(ReadBytes(moved), "[Memory]\r\nAnna=1\r\nPetr=1\r\n");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();
}

TEST_F(Dialogs, AddExistingNameReplacesItsNumber)
{
    // "petr" below finds this entry regardless of case: the number changes, and the spelling in
    // the file and the list stays "Petr".
    Book(path).StoreEntry("Petr", "1");
    RunScript({
        [&] { SpeedButton1->click(); },
        [&] {
            QTest::keyClicks(edtQRA, "petr");
            QTest::keyClicks(edtNumber, "999");
            QTest::mouseClick(btnOk, Qt::LeftButton);
        },
        [&] {
            EXPECT_EQ(Items(ListBox), QStringList({"Petr"}));
            mem->close();
        },
    });
    EXPECT_EQ(mem->exec(), mrCancel);  // the close box gives Cancel
    EXPECT_EQ(ReadBytes(path), "[Memory]\r\nPetr=999\r\n");
}

TEST_F(Dialogs, AddCancelledStoresNothing)
{
    Book(path).StoreEntry("Petr", "1");
    // The bytes are kept for a comparison at the end, which would also notice a rewrite that
    // changed just the line ends or the order.
    const auto before = ReadBytes(path);
    RunScript({
        [&] { SpeedButton1->click(); },
        [&] {
            QTest::keyClicks(edtQRA, "Anna");
            QTest::keyClick(edtQRA, Qt::Key_Escape);
        },
        [&] {
            EXPECT_FALSE(edit->isVisible());
            // Closing hides the editor without destroying it, so its result can still be read.
            EXPECT_EQ(edit->result(), mrCancel);
            QTest::keyClick(ListBox, Qt::Key_Escape);
        },
    });
    EXPECT_EQ(mem->exec(), mrCancel);
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(Dialogs, EditWithNewNameMakesNewEntryAndKeepsOld)
{
    Book(path).StoreEntry("Petr", "123");
    Book(path).StoreEntry("Anna", "5");
    RunScript({
        [&] {
            SelectName(ListBox, "Petr");
            SpeedButton3->click();
        },
        [&] {
            EXPECT_EQ(edtQRA->text(), "Petr");
            EXPECT_EQ(edtNumber->text(), "123");
            EXPECT_EQ(edit->focusWidget(), edtQRA);
            Retype(edtQRA, "Pavel");
            QTest::mouseClick(btnOk, Qt::LeftButton);
        },
        [&] {
            // The changed name is stored as a second entry beside the old one, and it sorts
            // between the two others.
            EXPECT_EQ(Items(ListBox), QStringList({"Anna", "Pavel", "Petr"}));
            EXPECT_EQ(ListBox->currentRow(), 0);  // the first again, not the edited one
            QTest::keyClick(ListBox, Qt::Key_Escape);
        },
    });
    EXPECT_EQ(mem->exec(), mrCancel);
    // The number was not touched in the editor, so the new entry takes over 123; it is added at
    // the end, and Petr's line stays where it was.
    EXPECT_EQ(ReadBytes(path), "[Memory]\r\nPetr=123\r\nAnna=5\r\nPavel=123\r\n");
}

TEST_F(Dialogs, EditCancelledLeavesFileUnchanged)
{
    Book(path).StoreEntry("Petr", "123");
    Book(path).StoreEntry("Anna", "5");
    const auto before = ReadBytes(path);
    RunScript({
        [&] {
            SelectName(ListBox, "Petr");
            SpeedButton3->click();
        },
        [&] {
            Retype(edtNumber, "999");
            QTest::mouseClick(btnCancel, Qt::LeftButton);
        },
        [&] {
            // Petr was selected when Edit was pressed. After the editor closes the first name is
            // selected again, even though it was cancelled.
            EXPECT_EQ(ListBox->currentItem()->text(), "Anna");
            QTest::keyClick(ListBox, Qt::Key_Escape);
        },
    });
    EXPECT_EQ(mem->exec(), mrCancel);
    EXPECT_EQ(ReadBytes(path), before);
}

// EnterForTheDefault presses Return in the box without choosing a button, so it shows what the
// default really does.
enum class Answer { Yes, No, EnterForTheDefault };

// One deletion, with the whole file before and after, so that a change outside the deleted line is
// noticed. An empty selectedAfter means that no name is shown selected.
struct DeleteRow {
    const char* what;
    std::string before;
    QString select;
    bool byDeleteKey;  // else the red minus
    Answer answer;
    std::string after;
    QStringList items;
    QString selectedAfter;
};

// Delete asks, No being the default; Yes takes only that entry's line out of
// the file and selects the name that took its place, or the one before it.
TEST_F(Dialogs, DeleteAsksAndRemovesOnlyThatLine)
{
    // The comment line, the neighbours and the second section are there to be preserved; the
    // deletion must leave them byte for byte.
    const std::string three = "; mine\r\n[Memory]\r\nPetr=1\r\nAnna=2\r\nKarel=3\r\n[Other]\r\nX=1\r\n";
    // The list shows Anna, Karel, Petr. Deleting Karel in row 1 moves Petr into row 1, which is
    // then selected; deleting Petr in row 2 leaves no such row, so Karel in row 1 is.
    const DeleteRow rows[] = {
        {"Yes by the minus",
         three,
         "Karel",
         false,
         Answer::Yes,
         "; mine\r\n[Memory]\r\nPetr=1\r\nAnna=2\r\n[Other]\r\nX=1\r\n",
         {"Anna", "Petr"},
         "Petr"},
        {"Yes by the Delete key, at the end",
         three,
         "Petr",
         true,
         Answer::Yes,
         "; mine\r\n[Memory]\r\nAnna=2\r\nKarel=3\r\n[Other]\r\nX=1\r\n",
         {"Anna", "Karel"},
         "Karel"},
        {"No keeps it", three, "Anna", false, Answer::No, three, {"Anna", "Karel", "Petr"}, "Anna"},
        {"Enter answers No", three, "Anna", true, Answer::EnterForTheDefault, three, {"Anna", "Karel", "Petr"}, "Anna"},
        {"LF file", "[Memory]\nA=1\nB=2\n", "A", false, Answer::Yes, "[Memory]\nB=2\n", {"B"}, "B"},
        {"the last entry", "[Memory]\nA=1\n", "A", true, Answer::Yes, "[Memory]\n", {}, ""},
        // A name held twice (a file edited by hand) is listed twice; each Delete
        // takes one line, the first, so the other then shows its own number.
        {"a name held twice",
         "[Memory]\nBob=1\nAnna=2\nBob=3\n",
         "Anna",
         false,
         Answer::Yes,
         "[Memory]\nBob=1\nBob=3\n",
         {"Bob", "Bob"},
         "Bob"},
    };
    for (const DeleteRow& row : rows) {
        SCOPED_TRACE(row.what);
        testsupport::StartTest();
        WriteBytes(path, row.before);
        QString text, title;
        QMessageBox::StandardButtons buttons;
        // Set while the box is open. After it has closed the two pointers are compared with each
        // other but not followed.
        QAbstractButton* defaultButton = nullptr;
        QAbstractButton* noButton = nullptr;
        RunScript({
            [&] {
                SelectName(ListBox, row.select);
                if (row.byDeleteKey)
                    QTest::keyClick(ListBox, Qt::Key_Delete);  // stays in the question's loop
                else
                    SpeedButton2->click();
            },
            [&] {
                // The click or key of the step before is still inside the question's loop, so the
                // question is the active modal widget now.
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                ASSERT_NE(box, nullptr);
                text = box->text();
                title = box->windowTitle();
                buttons = box->standardButtons();
                defaultButton = box->defaultButton();
                noButton = box->button(QMessageBox::No);
                if (row.answer == Answer::EnterForTheDefault)
                    QTest::keyClick(box, Qt::Key_Return);
                else
                    QTest::mouseClick(box->button(row.answer == Answer::Yes ? QMessageBox::Yes : QMessageBox::No),
                                      Qt::LeftButton);
            },
            [&] {
                EXPECT_EQ(Items(ListBox), row.items);
                const QListWidgetItem* current = ListBox->currentItem();
                // The current item alone is not enough: a name can be current without being
                // highlighted, and that counts as no selection. On an empty list current is null,
                // and the null QString equals the row's empty text.
                EXPECT_EQ(current && current->isSelected() ? current->text() : QString(), row.selectedAfter);
                QTest::keyClick(ListBox, Qt::Key_Escape);
            },
        });
        EXPECT_EQ(mem->exec(), mrCancel);
        EXPECT_EQ(text, "Delete " + row.select + "?");
        EXPECT_EQ(title, "Kalvoro");
        EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No);
        // With No as the default, a hasty Enter deletes nothing.
        EXPECT_EQ(defaultButton, noButton);
        EXPECT_EQ(ReadBytes(path), row.after);
        EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();
    }
}

// A file that cannot be written: the box names it, nothing changes.
TEST_F(Dialogs, DeleteFromAnUnwritableFileIsReported)
{
    const std::string before = "[Memory]\r\nPetr=123\r\n";
    WriteBytes(path, before);
    // Skips before any dialog is opened if the mark cannot be set, since the file would then be
    // writable and the deletion would succeed.
    if (!Chattr("+i", path))
        GTEST_SKIP() << "no immutable mark on this file system";
    RunScript({
        [&] { SpeedButton2->click(); },
        [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        },
        [&] {
            // The failed deletion must leave the name in the list, not just in the file.
            EXPECT_EQ(Items(ListBox), QStringList({"Petr"}));
            QTest::keyClick(ListBox, Qt::Key_Escape);
        },
    });
    EXPECT_EQ(mem->exec(), mrCancel);
    // The mark is taken off again so that the temporary file can be deleted.
    Chattr("-i", path);
    // The refusal must come as one message that names the file; the list comparison leaves no room
    // for a second one.
    EXPECT_EQ(errors, QStringList({QString::fromStdString("Unable to write to " + path + ".")}));
    EXPECT_EQ(ReadBytes(path), before);
}

// Ctrl+click takes the highlight off the selected name: then Enter, a
// double-click, Edit and Delete act as they do on an empty list.
TEST_F(Dialogs, NoVisibleSelectionIsNeverActedOn)
{
    const std::string before = "[Memory]\r\nPetr=123\r\n";
    WriteBytes(path, before);
    RunScript({
        [&] {
            // The rectangle is in viewport coordinates, which is why the clicks go to the viewport
            // and not to the list itself.
            const QRect first = ListBox->visualItemRect(ListBox->item(0));
            QTest::mouseClick(ListBox->viewport(), Qt::LeftButton, Qt::ControlModifier, first.center());
            // The name is still the list's current item after Ctrl+click. Everything below depends
            // on the dialog looking at the highlight and not at the current item.
            ASSERT_FALSE(ListBox->item(0)->isSelected());
            QTest::keyClick(ListBox, Qt::Key_Return);
            EXPECT_TRUE(mem->isVisible()) << "Enter picked a name not shown selected";
            QTest::keyClick(ListBox, Qt::Key_Delete);
            // The Memory dialog itself being the active modal widget means that no question was
            // opened on top of it.
            EXPECT_EQ(QApplication::activeModalWidget(), mem.get()) << "Delete asked about a name not shown selected";
            SpeedButton2->click();
            EXPECT_EQ(QApplication::activeModalWidget(), mem.get());
            SpeedButton3->click();
            const QPoint below(20, ListBox->viewport()->height() - 5);
            QTest::mouseDClick(ListBox->viewport(), Qt::LeftButton, {}, below);
            EXPECT_TRUE(mem->isVisible());
            QTest::keyClick(ListBox, Qt::Key_Escape);
        },
    });
    EXPECT_EQ(mem->exec(), mrCancel);
    // The two messages come from Edit and from the double-click; Enter and Delete are expected to
    // do nothing without a word.
    EXPECT_EQ(errors, QStringList({"List index out of bounds.", "List index out of bounds."}));
    EXPECT_EQ(mem->pickedNumber(), "");
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(Dialogs, EnterPicksTheSelectedNumber)
{
    Book(path).StoreEntry("Petr", "123");
    Book(path).StoreEntry("Anna", "5");
    RunScript({[&] {
        // Petr is not the name selected at the start, so the number 123 proves that the choice was
        // followed and not the first row.
        SelectName(ListBox, "Petr");
        QTest::keyClick(ListBox, Qt::Key_Return);
    }});
    EXPECT_EQ(mem->exec(), mrOk);
    EXPECT_EQ(mem->pickedNumber(), "123");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();
}

TEST_F(Dialogs, DoubleClickPicksTheClickedNumber)
{
    Book(path).StoreEntry("Petr", "123");
    Book(path).StoreEntry("Anna", "5");
    RunScript({[&] {
        // A double-click: the first click selects, the second reports the double-click.
        const QListWidgetItem* petr = ListBox->findItems("Petr", Qt::MatchExactly).front();
        // The click aims at the middle of the name's own row, whatever height the font gives it.
        const QPoint at = ListBox->visualItemRect(petr).center();
        QTest::mouseClick(ListBox->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(ListBox->viewport(), Qt::LeftButton, {}, at);
    }});
    EXPECT_EQ(mem->exec(), mrOk);
    EXPECT_EQ(mem->pickedNumber(), "123");
}

TEST_F(Dialogs, EmptyListReportsOutOfBoundsAndStaysOpen)
{
    // Noted in the last step, because after exec() returns the dialog is closed and could no
    // longer show it.
    bool stillOpen = false;
    RunScript({
        [&] {
            EXPECT_EQ(ListBox->count(), 0);
            // On an empty list there is no row 0 to select, so the current row is -1.
            EXPECT_EQ(ListBox->currentRow(), -1);
            QTest::keyClick(ListBox, Qt::Key_Return);  // does nothing
        },
        [&] { SpeedButton3->click(); },
        [&] { QTest::mouseDClick(ListBox->viewport(), Qt::LeftButton, {}, QPoint(50, 50)); },
        [&] {
            stillOpen = mem->isVisible() && !edit->isVisible();
            QTest::keyClick(ListBox, Qt::Key_Escape);
        },
    });
    EXPECT_EQ(mem->exec(), mrCancel);
    EXPECT_TRUE(stillOpen);
    // One message is for Edit and one for the double-click; Enter on the empty list stays silent.
    EXPECT_EQ(errors, QStringList({"List index out of bounds.", "List index out of bounds."}));
    EXPECT_EQ(mem->pickedNumber(), "");
}

TEST_F(Dialogs, RefusedNameIsReportedAndNothingWritten)
{
    Book(path).StoreEntry("Petr", "1");
    const auto before = ReadBytes(path);
    RunScript({
        [&] { SpeedButton1->click(); },
        [&] {
            // The file separates name and number by "=", so "a=b" with number 1 would read back as
            // name "a" with number "b=1".
            QTest::keyClicks(edtQRA, "a=b");
            QTest::keyClicks(edtNumber, "1");
            QTest::mouseClick(btnOk, Qt::LeftButton);
        },
        [&] {
            EXPECT_TRUE(mem->isVisible());
            QTest::keyClick(ListBox, Qt::Key_Escape);
        },
    });
    EXPECT_EQ(mem->exec(), mrCancel);
    // The name is refused when OK stores the entry: the editor is already closed and the list is
    // shown again when the script goes on.
    EXPECT_EQ(errors, QStringList({"Unable to store a name containing \"=\"."}));
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(Dialogs, ReadOnlyFileIsReportedAndUnchanged)
{
    Book(path).StoreEntry("Petr", "1");
    const auto before = ReadBytes(path);
    if (!Chattr("+i", path))
        GTEST_SKIP() << "the file system does not take the immutable mark";
    // A directory with the mark refuses new entries and renames, so the file can be neither
    // replaced nor written under another name beside it.
    ASSERT_TRUE(Chattr("+i", dir.path()));
    RunScript({
        [&] { SpeedButton1->click(); },
        [&] {
            QTest::keyClicks(edtQRA, "Anna");
            QTest::keyClicks(edtNumber, "2");
            QTest::mouseClick(btnOk, Qt::LeftButton);
        },
        [&] {
            EXPECT_TRUE(mem->isVisible());
            // The list must not show Anna, who never reached the file.
            EXPECT_EQ(Items(ListBox), QStringList({"Petr"}));
            QTest::keyClick(ListBox, Qt::Key_Escape);
        },
    });
    EXPECT_EQ(mem->exec(), mrCancel);
    EXPECT_EQ(errors, QStringList({QString::fromStdString("Unable to write to " + path + ".")}));
    EXPECT_EQ(ReadBytes(path), before);
}

// Another copy of ours holds the file's lock and does not let go: the store
// gives up after a few seconds with the reason and changes nothing, and the
// windows keep handling what is not input (a timer here, painting for the
// user) all the while it waits.
TEST_F(Dialogs, AStoreHeldUpIsReportedWhileTheWindowKeepsGoing)
{
    Book(path).StoreEntry("Petr", "1");
    const auto before = ReadBytes(path);
    // The pipe makes the order certain: the child reports after it has tried for the lock, and the
    // parent does not go on before it has read that report.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // A separate process stands in for the other running copy, so the lock is held by someone
    // other than the process that stores.
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // The object stays in scope for as long as the child runs, which keeps the lock held. The
        // child waits in the loop below until it is killed and so never gets into the parent's
        // part of the test.
        const platform::FileUpdate update(path);
        const char byte = update.locked() ? '+' : '-';
        if (::write(ready[1], &byte, 1) != 1) {}
        for (;;)
            ::pause();
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    // A '-' would mean that the child did not get the lock; the store would then meet no obstacle
    // and the test would show nothing.
    ASSERT_EQ(byte, '+');

    // The script's last step is a timer that comes due while the store waits;
    // the dialog is closed once the message is shown.
    bool ranWhileStoring = false;
    QStringList listed;
    // Replaces the fixture's handler so that the message itself triggers the closing. The zero
    // timer puts that off until the handler has returned and the store has finished reporting.
    SetErrorBoxHandler([&](const QString& message) {
        errors << message;
        QTimer::singleShot(0, [&] {
            listed = Items(ListBox);
            QTest::keyClick(ListBox, Qt::Key_Escape);
        });
    });
    RunScript({
        [&] { SpeedButton1->click(); },
        [&] {
            QTest::keyClicks(edtQRA, "Anna");
            QTest::keyClicks(edtNumber, "2");
            QTest::mouseClick(btnOk, Qt::LeftButton);
        },
        [&] { ranWhileStoring = !edit->isVisible() && mem->isVisible() && errors.isEmpty(); },
    });
    // Returns after the message has come and the timer has sent Escape; until then the child has
    // to stay alive, so it is killed afterwards.
    EXPECT_EQ(mem->exec(), mrCancel);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_EQ(errors,
              QStringList({QString::fromStdString("Another change to " + path +
                                                  " has not ended; nothing was changed. Try again in a moment.")}));
    // True if the last step ran with the editor closed, the Memory dialog visible and no message
    // yet, which is the time between pressing OK and giving up.
    EXPECT_TRUE(ranWhileStoring) << "the window stood still while the store waited";
    EXPECT_EQ(listed, QStringList({"Petr"}));
    EXPECT_EQ(ReadBytes(path), before);
}

// A file from the old program holds Windows-1250 names: shown decoded, looked
// up and stored by their own bytes.
TEST_F(Dialogs, Windows1250NamesShownDecodedAndKeptAsBytes)
{
    // In Windows-1250 the bytes 8A, C8 and FD are Š, Č and ý. The literal is split after C8
    // because the e that follows would count as a hex digit.
    WriteBytes(path, "[Memory]\r\n\x8Aimon=111\r\n\xC8"
                     "ern\xFD=222\r\nAdam=333\r\n");
    RunScript({
        [&] {
            EXPECT_EQ(Items(ListBox), QStringList({"Adam", QString::fromUtf8("Černý"), QString::fromUtf8("Šimon")}));
            SelectName(ListBox, QString::fromUtf8("Šimon"));
            SpeedButton3->click();
        },
        [&] {
            EXPECT_EQ(edtNumber->text(), "111");
            // Changes the number alone, so the entry has to be found by the name as the editor
            // hands it back and matched to the bytes in the file.
            Retype(edtNumber, "999");
            QTest::mouseClick(btnOk, Qt::LeftButton);
        },
        [&] {
            SelectName(ListBox, QString::fromUtf8("Černý"));
            QTest::keyClick(ListBox, Qt::Key_Return);
        },
    });
    EXPECT_EQ(mem->exec(), mrOk);
    EXPECT_EQ(mem->pickedNumber(), "222");
    // The marked letters are still single bytes: the number changed to 999 without the names being
    // turned into UTF-8 and without a second entry for the same name.
    EXPECT_EQ(ReadBytes(path), "[Memory]\r\n\x8Aimon=999\r\n\xC8"
                               "ern\xFD=222\r\nAdam=333\r\n");
}

TEST_F(Dialogs, EditorFiltersTheNumber)
{
    RunScript({
        [&] {
            // The small a is dropped and not raised to A, unlike a key typed on the main window,
            // so six keys leave five characters.
            for (char c : {'1', '2', 'a', 'B', '#', '5'})
                QTest::keyClick(edtNumber, c);
            EXPECT_EQ(edtNumber->text(), "12B#5");
            QTest::keyClick(edtNumber, Qt::Key_Backspace);
            // Backspace is expected to change nothing in the number field, in contrast to Delete
            // below and to Backspace in the name field.
            EXPECT_EQ(edtNumber->text(), "12B#5");
            for (char c : {'*', 'C', 'D', '9'})
                QTest::keyClick(edtNumber, c);
            EXPECT_EQ(edtNumber->text(), "12B#5*CD");  // the ninth is refused
            // Delete works in the number field.
            QTest::keyClick(edtNumber, Qt::Key_Home);
            QTest::keyClick(edtNumber, Qt::Key_Delete);
            // With Home the cursor stands before the 1, so Delete takes that one and leaves seven
            // characters.
            EXPECT_EQ(edtNumber->text(), "2B#5*CD");
            // Backspace works as usual in the name field.
            QTest::keyClicks(edtQRA, "Pex");
            QTest::keyClick(edtQRA, Qt::Key_Backspace);
            EXPECT_EQ(edtQRA->text(), "Pe");
        },
        [&] { QTest::keyClick(edtNumber, Qt::Key_Escape); },
    });
    EXPECT_EQ(edit->exec(), mrCancel);
}

struct NumberEditRow {
    const char* what;
    QString start;
    int cursor;
    int selectionLength;  // selected from the cursor to the right
    QString keys;         // typed; {Home} {End} {Left} {Del} {Undo} {Paste} {SelectLeft} are keys
    QString stored;
};

// The number field edits as any line edit does: the cursor and selection stay
// where the user left them, and what is stored is what the field shows.
TEST_F(Dialogs, NumberFieldEditsWhereTheUserIs)
{
    // In the eleven-digit result the 3 is refused at twelve digits, Left and Delete take the last
    // digit, and the 4 is refused because eleven is still over eight. In the undo row one undo
    // brings back both deleted digits, and the 7 then goes in at the front.
    const NumberEditRow rows[] = {
        {"typed before the digits", "1234", 0, 0, "98", "981234"},
        {"Home, Delete, Delete", "12345", 5, 0, "{Home}{Del}{Del}", "345"},
        {"typed in the middle", "1234", 2, 0, "*#", "12*#34"},
        {"typed over a selection", "12345", 1, 3, "9", "195"},
        {"selection made by keys, typed over", "12345", 5, 0, "{SelectLeft}{SelectLeft}A", "123A"},
        {"a refused ninth key leaves the cursor", "12345678", 3, 0, "9{Del}", "1235678"},
        {"undo puts back what Delete took", "12345", 0, 0, "{Del}{Del}{Undo}7", "712345"},
        {"paste where the cursor is, cut to the limit", "1234", 2, 0, "{Paste}", "12567834"},
        {"a long stored number takes no key, not even over a selection", "123456789012", 4, 1, "0", "123456789012"},
        {"a long stored number cannot grow, and deleting keeps it long", "123456789012", 12, 0, "3{Left}{Del}4",
         "12345678901"},
        {"a long stored number wholly selected and retyped keeps eight", "123456789012", 12, 0,
         "{SelectAll}987654321098", "98765432"},
        {"a long stored number cut to seven takes one more", "123456789012", 7, 5, "{Del}99", "12345679"},
    };
    for (const NumberEditRow& row : rows) {
        SCOPED_TRACE(row.what);
        testsupport::StartTest();
        WriteBytes(path, "[Memory]\r\nPetr=" + row.start.toStdString() + "\r\n");
        // The {Paste} row inserts this text: four of its six digits fit into "1234", which gives
        // "12567834".
        QApplication::clipboard()->setText("567890");
        RunScript({
            [&] { SpeedButton3->click(); },
            [&] {
                edtNumber->setFocus();
                // Placed after setFocus(), so that nothing the field does on gaining focus can
                // move the cursor the row asks for.
                edtNumber->setCursorPosition(row.cursor);
                if (row.selectionLength > 0)
                    edtNumber->setSelection(row.cursor, row.selectionLength);
                const QString& keys = row.keys;
                for (int i = 0; i < keys.size(); ++i) {
                    if (keys[i] != '{') {
                        QTest::keyClick(edtNumber, keys[i].toLatin1());
                        continue;
                    }
                    // Reads the name between the braces and moves i to the closing one, and the
                    // loop's own step then goes past it: for "{Del}99" the next key is the first
                    // 9. A name not in the chain below is reported as a failure, so a misspelt row
                    // cannot pass unnoticed.
                    const int close = int(keys.indexOf('}', i));
                    const QString name = keys.mid(i + 1, close - i - 1);
                    i = close;
                    if (name == "Home")
                        QTest::keyClick(edtNumber, Qt::Key_Home);
                    else if (name == "End")
                        QTest::keyClick(edtNumber, Qt::Key_End);
                    else if (name == "Left")
                        QTest::keyClick(edtNumber, Qt::Key_Left);
                    else if (name == "Del")
                        QTest::keyClick(edtNumber, Qt::Key_Delete);
                    else if (name == "Undo")
                        QTest::keySequence(edtNumber, QKeySequence::Undo);
                    else if (name == "Paste")
                        QTest::keySequence(edtNumber, QKeySequence::Paste);
                    else if (name == "SelectAll")
                        QTest::keySequence(edtNumber, QKeySequence::SelectAll);
                    else if (name == "SelectLeft")
                        QTest::keyClick(edtNumber, Qt::Key_Left, Qt::ShiftModifier);
                    else
                        ADD_FAILURE() << "unknown key " << name.toStdString();
                }
                // OK is clicked with the mouse because Enter in a field moves the focus and does
                // not close the editor.
                QTest::mouseClick(btnOk, Qt::LeftButton);
            },
            [&] { QTest::keyClick(ListBox, Qt::Key_Escape); },
        });
        EXPECT_EQ(mem->exec(), mrCancel);
        // Read from the file and not from the field, so the row covers storing as well as editing.
        EXPECT_EQ(ReadBytes(path), "[Memory]\r\nPetr=" + row.stored.toStdString() + "\r\n");
        EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();
    }
}

struct PasteRow {
    const char* what;
    QString start;
    int cursor;
    int selectionLength;  // selected from the cursor to the right
    QString clipboard;
    QString stored;
};

// A paste leaves in the number field what typing the same characters would
// have: the keys only, in order, up to the limit; the same on every way a
// paste comes in.
TEST_F(Dialogs, PasteLeavesWhatTypingWould)
{
    // For "+420 (602) 123-456" the filter leaves 420602123456, and the first eight of those are
    // 42060212. Were the text cut first, the eight characters "+420 (60" would leave just five
    // digits.
    const PasteRow rows[] = {
        {"separators and lower case dropped", "", 0, 0, "12-ab", "12"},
        {"a number as written", "", 0, 0, "+420 (602) 123-456", "42060212"},
        {"keys kept in order, filtered before the limit", "", 0, 0, "1x2y#z*A-B-C-D", "12#*ABCD"},
        {"line ends and tabs dropped", "9", 1, 0, "1\t2\r\n3", "9123"},
        {"into the middle, up to the room left", "1234", 2, 0, "5-6-7-8-9", "12567834"},
        {"over a selection", "12345", 1, 3, "a9b", "195"},
        {"nothing a key would type leaves the selection", "12345", 1, 3, "xyz", "12345"},
        {"a full field takes nothing", "12345678", 8, 0, "9", "12345678"},
        {"a long stored number takes nothing", "123456789012", 12, 0, "9", "123456789012"},
        {"a long stored number wholly replaced keeps eight", "123456789012", 0, 12, "98765432109", "98765432"},
    };
    // One way for a paste to reach the field. Each takes its own path through the line edit, so a
    // filter placed on the key alone would miss the slot.
    struct Way {
        const char* name;
        std::function<void(QLineEdit*)> paste;
    };
    const Way ways[] = {
        {"Ctrl+V", [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier); }},
        {"Shift+Insert", [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Insert, Qt::ShiftModifier); }},
        // The context menu's Paste calls the field's paste slot.
        {"context menu", [](QLineEdit* e) { e->paste(); }},
    };
    // Three ways times ten rows make thirty shows of the dialog in one test, each with its file
    // and clipboard set anew.
    for (const Way& way : ways) {
        for (const PasteRow& row : rows) {
            SCOPED_TRACE(std::string(way.name) + ": " + row.what);
            testsupport::StartTest();
            // SetUp runs once for the whole test, so a message from one row would otherwise be
            // held against all the rows after it.
            errors.clear();
            WriteBytes(path, "[Memory]\r\nPetr=" + row.start.toStdString() + "\r\n");
            QApplication::clipboard()->setText(row.clipboard);
            RunScript({
                [&] { SpeedButton3->click(); },
                [&] {
                    edtNumber->setFocus();
                    edtNumber->setCursorPosition(row.cursor);
                    if (row.selectionLength > 0)
                        edtNumber->setSelection(row.cursor, row.selectionLength);
                    way.paste(edtNumber);
                    // Checked before OK as well as in the file afterwards, so a failure tells
                    // whether the paste or the storing went wrong.
                    EXPECT_EQ(edtNumber->text(), row.stored);
                    QTest::mouseClick(btnOk, Qt::LeftButton);
                },
                [&] { QTest::keyClick(ListBox, Qt::Key_Escape); },
            });
            EXPECT_EQ(mem->exec(), mrCancel);
            EXPECT_EQ(ReadBytes(path), "[Memory]\r\nPetr=" + row.stored.toStdString() + "\r\n");
            EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();
        }
    }
}

// Where the window system has a selection clipboard, a middle click pastes it.
TEST_F(Dialogs, MiddleClickPasteLeavesWhatTypingWould)
{
    if (!QApplication::clipboard()->supportsSelection())
        GTEST_SKIP() << "no selection clipboard on this platform";
    // The letters and separators go first and the remaining eight digits just fill the field, so a
    // cut before filtering would show.
    QApplication::clipboard()->setText("12-ab-345678", QClipboard::Selection);
    RunScript({
        [&] {
            edtNumber->setFocus();
            QTest::mouseClick(edtNumber, Qt::MiddleButton);
            EXPECT_EQ(edtNumber->text(), "12345678");
        },
        [&] { QTest::keyClick(edtNumber, Qt::Key_Escape); },
    });
    EXPECT_EQ(edit->exec(), mrCancel);
}

TEST_F(Dialogs, EditorMovesFocusAndEnterInAFieldNeverCloses)
{
    // Asks the editor which of its widgets has the focus, and not the application, so the answer
    // does not depend on the window being the active one.
    auto focusIs = [&](QWidget* w) { EXPECT_EQ(edit->focusWidget(), w) << w->objectName().toStdString(); };
    RunScript({
        [&] {
            focusIs(edtQRA);
            // What a key does is checked in the following step, after the event loop has had a
            // turn.
            QTest::keyClick(edtQRA, Qt::Key_Return);
        },
        [&] {
            EXPECT_TRUE(edit->isVisible());
            focusIs(edtNumber);
            QTest::keyClick(edtNumber, Qt::Key_Up);
        },
        [&] {
            focusIs(edtQRA);
            QTest::keyClick(edtQRA, Qt::Key_Up);  // wraps to Cancel
        },
        [&] {
            focusIs(btnCancel);
            // Put back by hand because the step before left the focus on Cancel.
            edtQRA->setFocus();
            QTest::keyClick(edtQRA, Qt::Key_Down);
        },
        [&] {
            focusIs(edtNumber);
            QTest::keyClick(edtNumber, Qt::Key_Return);
        },
        [&] {
            EXPECT_TRUE(edit->isVisible());
            focusIs(btnOk);
            // The style's focus mark shows which button Enter will press.
            const QImage focused = btnOk->grab().toImage();
            // Two pictures of the same button, with and without the focus, must differ; the focus
            // then goes back to OK for the Enter that follows.
            edtQRA->setFocus();
            EXPECT_NE(focused, btnOk->grab().toImage()) << "no focus mark on the focused button";
            btnOk->setFocus();
            QTest::keyClick(btnOk, Qt::Key_Return);  // Enter on OK closes with OK
        },
    });
    // OK is not a default button, so it is the focus on it that makes Enter press it.
    EXPECT_EQ(edit->exec(), mrOk);

    // The next show starts in the name field again.
    RunScript({[&] {
        // The editor was closed with the focus on OK, and it is the same object shown again, so
        // the focus has to be set anew at each show.
        focusIs(edtQRA);
        edit->close();
    }});
    EXPECT_EQ(edit->exec(), mrCancel);
}

}  // namespace
