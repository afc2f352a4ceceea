// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dialer window: the number display, the keypad, the four commands and the
// delay slider, bound to the number-entry handlers and the dial sequence.
#include <QWidget>

#include <memory>
#include <string>
#include <utility>

#include "dialer/DialSequence.h"
#include "dialer/MainWindowPort.h"
#include "dialer/NumberEntry.h"

namespace Ui {
class TfrmMain;
}
class BalloonHint;
class QAbstractButton;
class QKeyEvent;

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

    // The handlers, each entered through the error box's guard.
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

    // MainWindowPort
    std::string displayText() const override;
    void setDisplayText(const std::string& text) override;
    std::string dirCaption() const override;
    void setDirCaption(const std::string& caption) override;
    int dirTag() const override;
    void setDirTag(int tag) override;
    int trackBarPosition() const override;
    void setSpeedCaption(const std::string& caption) override;
    void redrawDisplay() override;
    void processMessages() override;
    void closeWindow() override;
    void runMemoryCommand() override;

protected:
    // Key preview: the window sees each key once, before the focused control.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void previewKey(QKeyEvent* event);

    std::unique_ptr<Ui::TfrmMain> ui;
    // The balloon look of every hint, created with the window.
    BalloonHint* BalloonHint1 = nullptr;

    dialer::DialSequence dial_;
    dialer::NumberEntry entry_;

public:
    // The redial buffer, kept by the dial sequence.
    std::string& LastNumber = dial_.LastNumber;
};
