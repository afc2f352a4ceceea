// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dialer window: the number display, the keypad, the four commands and the
// delay slider, bound to the number-entry handlers and the dial sequence. It
// shows what the dialer holds and owns the Memory dialog.
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "dialer/DialSequence.h"
#include "dialer/MainWindowPort.h"
#include "dialer/NumberEntry.h"
#include "settings/DeviceListing.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"

namespace Ui {
class TfrmMain;
}
class BalloonHint;
class QAbstractButton;
class QButtonGroup;
class QContextMenuEvent;
class QKeyEvent;
class SettingsDialog;
class TfrmMem;

class TfrmMain : public QWidget, public dialer::MainWindowPort {
    Q_OBJECT

public:
    // play starts a sound file without waiting; pause holds the thread between
    // tones (empty: the real Pause). Tests pass recorders for both.
    explicit TfrmMain(dialer::PlaySoundFn play, dialer::PauseFn pause = {}, QWidget* parent = nullptr);
    ~TfrmMain() override;

    // The dial sequence.
    void DialNumber();
    // Dial passes under way (nested ones counted); a number handed in from
    // another start of the program waits until this is 0.
    int dialPassesRunning() const { return dial_.passesRunning(); }
    // Told when a dial pass begins, before its first tone (e.g. to say sound is missing).
    void setDialPassBegins(dialer::PassBeginsFn passBegins) { dial_.setPassBegins(std::move(passBegins)); }
    // Keys the radio before a pass's first tone and is told when its last has played.
    void setDialTransmit(dialer::PassKeysFn keys, dialer::PassEndsFn ends)
    {
        dial_.setTransmit(std::move(keys), std::move(ends));
    }

    // The display text, as the dialer holds it.
    const std::string& displayText() const { return dial_.displayText(); }
    // Puts a number handed in from the command line into the display.
    void setDisplayText(const std::string& text) { dial_.setDisplayText(text); }
    // A number handed in from another start: shown once no dial pass runs.
    void handOver(const std::string& text) { dial_.handOver(text); }
    bool directMode() const { return entry_.directMode(); }

    // The handlers, each entered through the error box's guard. A keypad button
    // is known by its place on the pad, not by its caption.
    void SpeedButton1Click(QAbstractButton* button);
    void FormKeyPress(char& key);
    void FormKeyDown(int key);
    void SpeedButton17Click();
    void SpeedButton18Click();
    void SpeedButton19Click();
    void SpeedButton20Click();
    void TrackBarChange();
    // The title's hint promises an About box on a double-click.
    void Label3D1DblClick();

    // The Settings dialog, from the context menu and F2.
    void ShowSettings();
    // Where the settings are kept, how the dialog lists the output devices,
    // and who is told the settings once stored.
    void setSettingsServices(settings::SettingsFile file, settings::DeviceLister lister,
                             std::function<void(const settings::Settings&)> applied);

protected:
    // Key preview: the window sees each key once, before the focused control.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Right click: the menu that leads to the settings, so the window itself stays as it is.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // MainWindowPort: only the dialer calls these.
    void showDisplay(const std::string& text) override;
    void showDirectMode(bool on) override;
    void showSpeed(const std::string& caption) override;
    int delaySteps() const override;
    void redrawDisplay() override;
    void processMessages() override;
    std::optional<std::string> pickFromMemory() override;
    void closeWindow() override;

    void previewKey(QKeyEvent* event);

    std::unique_ptr<Ui::TfrmMain> ui;
    // The sixteen keypad buttons, each with its index in the keypad table as its id.
    QButtonGroup* keypad_ = nullptr;
    // The balloon look of every hint, created with the window.
    BalloonHint* BalloonHint1 = nullptr;
    // The Memory dialog, made after this window and reused for every MEMORY command.
    TfrmMem* frmMem = nullptr;
    // The Settings dialog, made with this window and reused.
    SettingsDialog* dlgSettings = nullptr;

    dialer::DialSequence dial_;
    dialer::NumberEntry entry_;

public:
    // The redial buffer, kept by the dial sequence.
    std::string& LastNumber = dial_.LastNumber;
};
