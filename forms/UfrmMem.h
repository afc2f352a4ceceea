#pragma once
// The Memory dialog: the phone book. It lists the names of the memory file,
// adds and edits entries through the item editor, and hands a picked entry's
// number to the main window's display.
#include <QDialog>
#include <QString>

#include <string>

#include "dialer/MainWindowPort.h"
#include "ui_UfrmMem.h"

class QShowEvent;

// A name's bytes as shown: UTF-8 when they are valid UTF-8, otherwise
// Windows-1250, the code page of files written by the old program.
QString DecodeMemoryText(const std::string& bytes);

class TfrmMem : public QDialog, public Ui::TfrmMem {
    Q_OBJECT

public:
    explicit TfrmMem(QWidget* parent = nullptr);

    // The window whose display a pick writes.
    void setMainWindow(dialer::MainWindowPort* window);
    // The memory file; MemoryFilePath() unless set.
    void setMemoryFilePath(std::string path);
    std::string memoryFilePath() const;

    void ReloadList();

    // The handlers, each entered through the error box's guard.
    void FormShow();
    void SpeedButton1Click();
    void SpeedButton3Click();
    void SpeedButton2Click();
    // A handled key is set to 0.
    void FormKeyDown(int& key);
    void ListBoxDblClick();

    // The close box and Escape give Cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The selected item's stored bytes; fails as the old list did without one.
    std::string selectedName() const;
    // Writes the selected entry's number into the display and closes with OK.
    void pickSelected();

    dialer::MainWindowPort* mainWindow_ = nullptr;
    std::string path_;
};
