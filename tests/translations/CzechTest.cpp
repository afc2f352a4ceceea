// SPDX-License-Identifier: GPL-3.0-or-later
// The program under a Czech locale: the translations are found beside the
// program, every window text is Czech except the keypad's captions, messages
// raised below the windows are worded in Czech, the command line's help is
// Czech, Qt's standard buttons are too, and every Czech text fits its
// fixed-size control.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTranslator>

#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/Translations.h"
#include "forms/MessageText.h"
#include "forms/UfrmEdit.h"
#include "forms/UfrmMain.h"
#include "forms/UfrmMem.h"

namespace {

class Czech : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Lives as long as the application object it is installed in.
        static Translations czech(QLocale(QStringLiteral("cs_CZ")), ProgramTranslationsFolder());
        czech.install();
        ASSERT_TRUE(czech.programFound()) << "no kalvoro_cs.qm in " << ProgramTranslationsFolder().toStdString();
    }
};

QString TextOf(QWidget& window, const char* name)
{
    auto* widget = window.findChild<QWidget*>(QString::fromLatin1(name));
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    return QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

QString HintOf(QWidget& window, const char* name)
{
    auto* widget = window.findChild<QWidget*>(QString::fromLatin1(name));
    return widget != nullptr ? widget->toolTip() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

// Every caption of the window that is wider than the room its control gives it.
QStringList TextsThatDoNotFit(QWidget& window)
{
    QStringList cut;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        QString text;
        int room = 0;
        if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && !label->wordWrap()) {
            text = label->text();
            room = label->contentsRect().width() - 2 * label->margin();
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            text = button->text();
            // A button's caption needs its style's frame and margins besides.
            room = button->width() - (button->sizeHint().width() -
                                      button->fontMetrics().horizontalAdvance(QString(text).remove(QLatin1Char('&'))));
            if (!button->icon().isNull())
                room = button->width();  // picture buttons: their text is an icon's neighbour
        }
        text.remove(QLatin1Char('&'));
        if (text.isEmpty() || !widget->isVisibleTo(&window))
            continue;
        if (widget->fontMetrics().horizontalAdvance(text) > room)
            cut << QStringLiteral("%1 \"%2\"").arg(widget->objectName(), text);
    }
    return cut;
}

TEST_F(Czech, MainWindowSpeaksCzechButKeepsTheKeypad)
{
    TfrmMain window([](const std::string&) {});
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Kalvoro"));
    struct Row {
        const char* control;
        QString caption;
        QString hint;
    };
    const Row rows[] = {
        {"SpeedButton17", QStringLiteral("VOLAT"), QStringLiteral("Vytočit / vytočit znovu")},
        {"SpeedButton19", QStringLiteral("SMAZAT"), QStringLiteral("Smazat displej")},
        {"SpeedButton20", QStringLiteral("PŘÍMO"), QStringLiteral("Vytáčet přímo z klávesnice")},
        {"SpeedButton18", QStringLiteral("PAMĚŤ"), QStringLiteral("Vytočit z paměti")},
        {"lblSpeed", QStringLiteral("18ms"), QStringLiteral("Prodleva")},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(TextOf(window, row.control), row.caption) << row.control;
        EXPECT_EQ(HintOf(window, row.control), row.hint) << row.control;
    }
    // The keypad's captions are the keys themselves, in every language.
    const char* const keys[] = {"1", "2", "3", "A", "4", "5", "6", "B", "7", "8", "9", "C", "*", "0", "#", "D"};
    for (int i = 0; i < 16; ++i) {
        const std::string name = "SpeedButton" + std::to_string(i + 1);
        EXPECT_EQ(TextOf(window, name.c_str()), QString::fromLatin1(keys[i])) << name;
    }
    auto* one = window.findChild<QWidget*>(QStringLiteral("SpeedButton1"));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->accessibleName(), QStringLiteral("Jedna"));
    EXPECT_EQ(TextsThatDoNotFit(window), QStringList());
}

TEST_F(Czech, DialogsSpeakCzechAndFit)
{
    TfrmMem mem;
    EXPECT_EQ(mem.windowTitle(), QStringLiteral("Paměť"));
    auto* add = mem.findChild<QWidget*>(QStringLiteral("SpeedButton1"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->accessibleName(), QStringLiteral("Přidat"));
    EXPECT_EQ(TextsThatDoNotFit(mem), QStringList());

    TfrmEdit edit;
    EXPECT_EQ(edit.windowTitle(), QStringLiteral("Položka paměti"));
    EXPECT_EQ(TextOf(edit, "Label1"), QStringLiteral("QRA"));
    EXPECT_EQ(TextOf(edit, "Label2"), QStringLiteral("Číslo"));
    EXPECT_EQ(TextOf(edit, "btnCancel"), QStringLiteral("Zrušit"));
    // Alt+K presses Ok in every language.
    EXPECT_EQ(TextOf(edit, "btnOk"), QStringLiteral("O&K"));
    EXPECT_EQ(TextsThatDoNotFit(edit), QStringList());
}

// The fit check itself: a caption wider than its control is reported.
TEST_F(Czech, FitCheckReportsACutCaption)
{
    QWidget window;
    auto* label = new QLabel(QStringLiteral("Prodleva mezi tóny"), &window);
    label->setObjectName(QStringLiteral("narrow"));
    label->setGeometry(0, 0, 30, 13);
    auto* button = new QPushButton(QStringLiteral("SMAZAT"), &window);
    button->setObjectName(QStringLiteral("tight"));
    button->setGeometry(0, 20, 30, 25);
    EXPECT_EQ(TextsThatDoNotFit(window),
              QStringList({QStringLiteral("narrow \"Prodleva mezi tóny\""), QStringLiteral("tight \"SMAZAT\"")}));
}

TEST_F(Czech, MessagesFromBelowTheWindowsAreWordedInCzech)
{
    using platform::MessageId;
    EXPECT_EQ(MessageText({MessageId::UnableToWriteTo, {"/home/jan/Kalvoro.mem"}}),
              QStringLiteral("Nelze zapisovat do /home/jan/Kalvoro.mem"));
    EXPECT_EQ(MessageText({MessageId::NameWithEqualsSign, {}}), QStringLiteral("Jméno obsahující „=“ nelze uložit"));
    EXPECT_EQ(MessageText({MessageId::NameNotInFileEncoding, {}}),
              QStringLiteral("Jméno nelze zapsat v kódování Windows-1250, které tento soubor používá"));
    EXPECT_EQ(MessageText({MessageId::PhoneBookBusy, {"/home/jan/Kalvoro.mem"}}),
              QStringLiteral("Jiná změna souboru /home/jan/Kalvoro.mem dosud neskončila; nic nebylo změněno. "
                             "Zkuste to za chvíli znovu"));
    EXPECT_EQ(MessageText({MessageId::NotAPhoneBook, {"/home/jan/Kalvoro.mem"}}),
              QStringLiteral("/home/jan/Kalvoro.mem není telefonní seznam: není to obyčejný soubor"));
    EXPECT_EQ(MessageText({MessageId::PhoneBookMovedTo, {"/home/jan/.local/share/kalvoro/Kalvoro.mem"}}),
              QStringLiteral("Do složky programu nelze zapisovat, telefonní seznam je proto nyní uložen zde: "
                             "/home/jan/.local/share/kalvoro/Kalvoro.mem"));
    // The sound's own reasons are worded here too; one the sound system gave is kept as it came.
    EXPECT_EQ(SoundProblemText("No sound output: no PulseAudio or PipeWire sound server is running"),
              QStringLiteral("Žádný zvukový výstup: neběží žádný zvukový server PulseAudio ani PipeWire"));
    EXPECT_EQ(SoundProblemText("No sound output: PipeWire is running, but its PulseAudio service (pipewire-pulse) "
                               "is not"),
              QStringLiteral("Žádný zvukový výstup: PipeWire běží, ale jeho služba PulseAudio (pipewire-pulse) "
                             "neběží"));
    EXPECT_EQ(SoundProblemText("No sound output: ALSA: Couldn't open audio device"),
              QStringLiteral("Žádný zvukový výstup: ALSA: Couldn't open audio device"));
}

TEST_F(Czech, CommandLineHelpAndErrorsAreCzech)
{
    const CommandLine help = ParseCommandLine({QStringLiteral("kalvoro"), QStringLiteral("--help")});
    EXPECT_TRUE(help.output.contains(QStringLiteral("Zobrazí tuto nápovědu."))) << help.output.toStdString();
    // One voice: every option says what Kalvoro does (third person), none in
    // the infinitive Qt's own version option uses in Czech.
    EXPECT_TRUE(help.output.contains(QStringLiteral("Zobrazí informace o verzi."))) << help.output.toStdString();
    EXPECT_FALSE(help.output.contains(QStringLiteral("Zobrazit"))) << help.output.toStdString();
    for (const char* says : {"Vytočí SEKVENCI", "Zapíše do SOUBORU", "Nastaví krok"})
        EXPECT_TRUE(help.output.contains(QString::fromUtf8(says))) << says << "\n" << help.output.toStdString();
    EXPECT_TRUE(help.output.contains(QStringLiteral("[ČÍSLO]"))) << help.output.toStdString();
    // Qt's own part of the help ("Usage:", "Options:") comes from Qt's translation.
    EXPECT_FALSE(help.output.contains(QStringLiteral("Usage:"))) << help.output.toStdString();

    const CommandLine wrong = ParseCommandLine({QStringLiteral("kalvoro"), QStringLiteral("12x")});
    EXPECT_EQ(wrong.numberError, QStringLiteral("Toto není číslo k vytočení: 12x"));
}

TEST_F(Czech, StandardButtonsComeFromQtsTranslation)
{
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Zrušit"));
}

}  // namespace
