// The Memory dialog and the item editor, shown modally under the offscreen
// platform and driven by simulated keys and clicks. Each modal show is driven
// by a script of steps, one per turn of the event loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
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

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialer/MainWindowPort.h"
#include "forms/ErrorBox.h"
#include "forms/Forms.h"
#include "forms/ModalResult.h"
#include "forms/UfrmEdit.h"
#include "forms/UfrmMem.h"
#include "phonebook/MemoryFile.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TempDir.h"

namespace {

// The main window as the Memory dialog sees it: only the display text counts.
class FakeMainWindow : public dialer::MainWindowPort {
public:
    std::string display;

    std::string displayText() const override { return display; }
    void setDisplayText(const std::string& text) override { display = text; }
    std::string dirCaption() const override { return ""; }
    void setDirCaption(const std::string&) override {}
    int dirTag() const override { return 0; }
    void setDirTag(int) override {}
    int trackBarPosition() const override { return 18; }
    void setSpeedCaption(const std::string&) override {}
    void redrawDisplay() override {}
    void processMessages() override {}
    void closeWindow() override {}
    void runMemoryCommand() override {}
};

using phonebook::StoreEntry;
using testsupport::CloseLeftovers;
using testsupport::RunScript;

QStringList Items(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

void SelectName(QListWidget* list, const QString& name)
{
    const auto found = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    list->setCurrentItem(found.front());
}

bool Chattr(const std::string& flag, const std::string& path)
{
    const std::string cmd = "chattr " + flag + " '" + path + "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

class Dialogs : public testing::Test {
protected:
    void SetUp() override
    {
        testsupport::StartTest();
        path = dir.file("Kalvoro.mem");
        edit = std::make_unique<TfrmEdit>();
        frmEdit = edit.get();
        mem = std::make_unique<TfrmMem>();
        frmMem = mem.get();
        mem->setMainWindow(&mainWindow);
        mem->setMemoryFile({path, {}});
        using testsupport::Control;
        ListBox = Control<QListWidget>(mem.get(), "ListBox");
        SpeedButton1 = Control<QToolButton>(mem.get(), "SpeedButton1");
        SpeedButton2 = Control<QToolButton>(mem.get(), "SpeedButton2");
        SpeedButton3 = Control<QToolButton>(mem.get(), "SpeedButton3");
        Label1 = Control<QLabel>(edit.get(), "Label1");
        Label2 = Control<QLabel>(edit.get(), "Label2");
        edtQRA = Control<QLineEdit>(edit.get(), "edtQRA");
        edtNumber = Control<QLineEdit>(edit.get(), "edtNumber");
        btnOk = Control<QPushButton>(edit.get(), "btnOk");
        btnCancel = Control<QPushButton>(edit.get(), "btnCancel");
        SetErrorBoxHandler([this](const QString& message) { errors << message; });
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, &CloseLeftovers);
        watchdog.start(10000);
    }

    void TearDown() override
    {
        SetErrorBoxHandler({});
        frmMem = nullptr;
        frmEdit = nullptr;
    }

    // Types text into an edit as keys, replacing what it held.
    static void Retype(QLineEdit* edit, const QString& text)
    {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }

    TempDir dir;
    std::string path;
    FakeMainWindow mainWindow;
    std::unique_ptr<TfrmEdit> edit;
    std::unique_ptr<TfrmMem> mem;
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
    EXPECT_EQ(mem->minimumSize(), mem->maximumSize());
    EXPECT_EQ(mem->pos(), QPoint(231, 108));
    EXPECT_EQ(ListBox->geometry(), QRect(4, 4, 201, 251));
    EXPECT_EQ(SpeedButton1->geometry(), QRect(8, 260, 30, 30));
    EXPECT_EQ(SpeedButton3->geometry(), QRect(40, 260, 30, 30));
    EXPECT_EQ(SpeedButton2->geometry(), QRect(72, 260, 30, 30));
    for (QToolButton* b : {SpeedButton1, SpeedButton3, SpeedButton2}) {
        EXPECT_TRUE(b->text().isEmpty());
        EXPECT_EQ(b->iconSize(), QSize(25, 25));
        EXPECT_FALSE(b->icon().pixmap(25, 25).isNull());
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
        EXPECT_GE(label->width(), label->sizeHint().width());
        EXPECT_LE(label->geometry().right(), edtQRA->x());
    }
    EXPECT_EQ(edtQRA->geometry(), QRect(76, 8, 245, 21));
    EXPECT_EQ(edtNumber->geometry(), QRect(76, 36, 77, 21));
    EXPECT_EQ(edtNumber->maxLength(), 8);
    EXPECT_EQ(btnOk->geometry(), QRect(164, 36, 75, 25));
    EXPECT_EQ(btnCancel->geometry(), QRect(244, 36, 75, 25));
    EXPECT_EQ(btnOk->text(), "O&k");
    EXPECT_EQ(btnCancel->text(), "Cancel");
    for (QPushButton* b : {btnOk, btnCancel}) {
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
    StoreEntry(path, "Petr", "1");
    StoreEntry(path, "Anna", "2");
    StoreEntry(path, "Karel", "3");
    StoreEntry(path, "bob", "4");
    RunScript({
        [&] {
            EXPECT_EQ(Items(ListBox), QStringList({"Anna", "bob", "Karel", "Petr"}));
            EXPECT_EQ(ListBox->currentRow(), 0);
            EXPECT_TRUE(ListBox->currentItem()->isSelected());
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
    const QLocale before;
    QLocale::setDefault(QLocale::c());
    for (const char* name : {"Zden\xC4\x9Bk",
                             "\xC4\x8C"
                             "apek",
                             "Adam", "\xC5\xA0imon", "Cyril"})
        StoreEntry(path, name, "1");
    RunScript({[&] {
        EXPECT_EQ(Items(ListBox), QStringList({"Adam", QString::fromUtf8("Čapek"), "Cyril", QString::fromUtf8("Šimon"),
                                               QString::fromUtf8("Zdeněk")}));
        QTest::keyClick(ListBox, Qt::Key_Escape);
    }});
    EXPECT_EQ(mem->exec(), mrCancel);
    QLocale::setDefault(before);
}

// A click below the names keeps the selection shown, and Enter picks that one.
TEST_F(Dialogs, ClickBelowTheNamesKeepsTheSelectionEnterActsOn)
{
    StoreEntry(path, "Petr", "123");
    StoreEntry(path, "Anna", "5");
    RunScript({[&] {
        SelectName(ListBox, "Petr");
        const QPoint below(20, ListBox->viewport()->height() - 5);
        ASSERT_FALSE(ListBox->indexAt(below).isValid());
        QTest::mouseClick(ListBox->viewport(), Qt::LeftButton, {}, below);
        ASSERT_NE(ListBox->currentItem(), nullptr);
        EXPECT_EQ(ListBox->currentItem()->text(), "Petr");
        EXPECT_TRUE(ListBox->currentItem()->isSelected());
        QTest::mouseDClick(ListBox->viewport(), Qt::LeftButton, {}, below);
    }});
    EXPECT_EQ(mem->exec(), mrOk);
    EXPECT_EQ(mainWindow.display, "123");
}

// A number longer than the field's typing limit is shown whole and stored
// whole when the user changes nothing; typing cannot make it longer.
TEST_F(Dialogs, EditKeepsALongStoredNumberWhole)
{
    WriteBytes(path, "[Memory]\r\nPetr=123456789012\r\n");
    RunScript({
        [&] { SpeedButton3->click(); },
        [&] {
            EXPECT_EQ(edtNumber->text(), "123456789012");
            edtNumber->setFocus();
            edtNumber->end(false);
            QTest::keyClicks(edtNumber, "9");
            EXPECT_EQ(edtNumber->text(), "123456789012");
            QTest::mouseClick(btnOk, Qt::LeftButton);
        },
        [&] { QTest::keyClick(ListBox, Qt::Key_Escape); },
    });
    EXPECT_EQ(mem->exec(), mrCancel);
    EXPECT_EQ(ReadBytes(path), "[Memory]\r\nPetr=123456789012\r\n");
}

TEST_F(Dialogs, AddStoresTheEntry)
{
    StoreEntry(path, "Petr", "1");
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
            EXPECT_FALSE(edit->isVisible());
            EXPECT_EQ(Items(ListBox), QStringList({"Anna", "Petr"}));
            EXPECT_EQ(ListBox->currentRow(), 0);
            QTest::keyClick(ListBox, Qt::Key_Escape);
        },
    });
    EXPECT_EQ(mem->exec(), mrCancel);
    EXPECT_EQ(ReadBytes(path), "[Memory]\r\nPetr=1\r\nAnna=456\r\n");
    EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();
}

TEST_F(Dialogs, AddExistingNameReplacesItsNumber)
{
    StoreEntry(path, "Petr", "1");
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
    StoreEntry(path, "Petr", "1");
    const auto before = ReadBytes(path);
    RunScript({
        [&] { SpeedButton1->click(); },
        [&] {
            QTest::keyClicks(edtQRA, "Anna");
            QTest::keyClick(edtQRA, Qt::Key_Escape);
        },
        [&] {
            EXPECT_FALSE(edit->isVisible());
            EXPECT_EQ(edit->result(), mrCancel);
            QTest::keyClick(ListBox, Qt::Key_Escape);
        },
    });
    EXPECT_EQ(mem->exec(), mrCancel);
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(Dialogs, EditWithNewNameMakesNewEntryAndKeepsOld)
{
    StoreEntry(path, "Petr", "123");
    StoreEntry(path, "Anna", "5");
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
            EXPECT_EQ(Items(ListBox), QStringList({"Anna", "Pavel", "Petr"}));
            EXPECT_EQ(ListBox->currentRow(), 0);  // the first again, not the edited one
            QTest::keyClick(ListBox, Qt::Key_Escape);
        },
    });
    EXPECT_EQ(mem->exec(), mrCancel);
    EXPECT_EQ(ReadBytes(path), "[Memory]\r\nPetr=123\r\nAnna=5\r\nPavel=123\r\n");
}

TEST_F(Dialogs, EditCancelledLeavesFileUnchanged)
{
    StoreEntry(path, "Petr", "123");
    StoreEntry(path, "Anna", "5");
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
            EXPECT_EQ(ListBox->currentItem()->text(), "Anna");
            QTest::keyClick(ListBox, Qt::Key_Escape);
        },
    });
    EXPECT_EQ(mem->exec(), mrCancel);
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(Dialogs, DeleteShowsNoticeAndRemovesNothing)
{
    StoreEntry(path, "Petr", "123");
    StoreEntry(path, "Anna", "5");
    const auto before = ReadBytes(path);
    QString text, title;
    QPoint centre, screenCentre;
    int buttons = 0;
    RunScript({
        [&] { SpeedButton2->click(); },  // stays in the message box's loop
        [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            text = box->text();
            title = box->windowTitle();
            buttons = box->buttons().size();
            EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
            EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
            centre = box->frameGeometry().center();
            screenCentre = box->screen()->geometry().center();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        },
        [&] {
            EXPECT_EQ(Items(ListBox), QStringList({"Anna", "Petr"}));
            QTest::keyClick(ListBox, Qt::Key_Escape);
        },
    });
    EXPECT_EQ(mem->exec(), mrCancel);
    EXPECT_EQ(text, QString::fromUtf8("Tato akce není dokončena"));
    EXPECT_EQ(title, "Kalvoro");
    EXPECT_EQ(buttons, 1);
    EXPECT_LE((centre - screenCentre).manhattanLength(), 2);
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(Dialogs, EnterPicksTheSelectedNumber)
{
    StoreEntry(path, "Petr", "123");
    StoreEntry(path, "Anna", "5");
    mainWindow.display = "77";
    RunScript({[&] {
        SelectName(ListBox, "Petr");
        QTest::keyClick(ListBox, Qt::Key_Return);
    }});
    EXPECT_EQ(mem->exec(), mrOk);
    EXPECT_EQ(mainWindow.display, "123");  // replaced, not appended
    EXPECT_TRUE(errors.isEmpty()) << errors.join("|").toStdString();
}

TEST_F(Dialogs, DoubleClickPicksTheClickedNumber)
{
    StoreEntry(path, "Petr", "123");
    StoreEntry(path, "Anna", "5");
    RunScript({[&] {
        // A double-click: the first click selects, the second reports the double-click.
        const QListWidgetItem* petr = ListBox->findItems("Petr", Qt::MatchExactly).front();
        const QPoint at = ListBox->visualItemRect(petr).center();
        QTest::mouseClick(ListBox->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(ListBox->viewport(), Qt::LeftButton, {}, at);
    }});
    EXPECT_EQ(mem->exec(), mrOk);
    EXPECT_EQ(mainWindow.display, "123");
}

TEST_F(Dialogs, EmptyListReportsOutOfBoundsAndStaysOpen)
{
    bool stillOpen = false;
    RunScript({
        [&] {
            EXPECT_EQ(ListBox->count(), 0);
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
    EXPECT_EQ(errors, QStringList({"List index out of bounds.", "List index out of bounds."}));
    EXPECT_EQ(mainWindow.display, "");
}

TEST_F(Dialogs, RefusedNameIsReportedAndNothingWritten)
{
    StoreEntry(path, "Petr", "1");
    const auto before = ReadBytes(path);
    RunScript({
        [&] { SpeedButton1->click(); },
        [&] {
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
    EXPECT_EQ(errors, QStringList({"Unable to store a name containing \"=\"."}));
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(Dialogs, ReadOnlyFileIsReportedAndUnchanged)
{
    StoreEntry(path, "Petr", "1");
    const auto before = ReadBytes(path);
    if (!Chattr("+i", path))
        GTEST_SKIP() << "the file system does not take the immutable mark";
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
            EXPECT_EQ(Items(ListBox), QStringList({"Petr"}));
            QTest::keyClick(ListBox, Qt::Key_Escape);
        },
    });
    EXPECT_EQ(mem->exec(), mrCancel);
    EXPECT_EQ(errors, QStringList({QString::fromStdString("Unable to write to " + path + ".")}));
    EXPECT_EQ(ReadBytes(path), before);
}

// A file from the old program holds Windows-1250 names: shown decoded, looked
// up and stored by their own bytes.
TEST_F(Dialogs, Windows1250NamesShownDecodedAndKeptAsBytes)
{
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
            Retype(edtNumber, "999");
            QTest::mouseClick(btnOk, Qt::LeftButton);
        },
        [&] {
            SelectName(ListBox, QString::fromUtf8("Černý"));
            QTest::keyClick(ListBox, Qt::Key_Return);
        },
    });
    EXPECT_EQ(mem->exec(), mrOk);
    EXPECT_EQ(mainWindow.display, "222");
    EXPECT_EQ(ReadBytes(path), "[Memory]\r\n\x8Aimon=999\r\n\xC8"
                               "ern\xFD=222\r\nAdam=333\r\n");
}

TEST_F(Dialogs, EditorFiltersTheNumber)
{
    RunScript({
        [&] {
            for (char c : {'1', '2', 'a', 'B', '#', '5'})
                QTest::keyClick(edtNumber, c);
            EXPECT_EQ(edtNumber->text(), "12B#5");
            QTest::keyClick(edtNumber, Qt::Key_Backspace);
            EXPECT_EQ(edtNumber->text(), "12B#5");
            for (char c : {'*', 'C', 'D', '9'})
                QTest::keyClick(edtNumber, c);
            EXPECT_EQ(edtNumber->text(), "12B#5*CD");  // the ninth is refused
            // Delete works in the number field.
            QTest::keyClick(edtNumber, Qt::Key_Home);
            QTest::keyClick(edtNumber, Qt::Key_Delete);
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

TEST_F(Dialogs, EditorMovesFocusAndEnterInAFieldNeverCloses)
{
    auto focusIs = [&](QWidget* w) { EXPECT_EQ(edit->focusWidget(), w) << w->objectName().toStdString(); };
    RunScript({
        [&] {
            focusIs(edtQRA);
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
            edtQRA->setFocus();
            EXPECT_NE(focused, btnOk->grab().toImage()) << "no focus mark on the focused button";
            btnOk->setFocus();
            QTest::keyClick(btnOk, Qt::Key_Return);  // Enter on OK closes with OK
        },
    });
    EXPECT_EQ(edit->exec(), mrOk);

    // The next show starts in the name field again.
    RunScript({[&] {
        focusIs(edtQRA);
        edit->close();
    }});
    EXPECT_EQ(edit->exec(), mrCancel);
}

}  // namespace
