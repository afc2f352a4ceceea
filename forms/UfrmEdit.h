// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The item editor: the small modal dialog in which one phone-memory entry is
// typed, a name (QRA) and a number of up to eight keys. It neither reads nor
// writes the memory file; the Memory dialog fills it, shows it and reads back
// what the user left in it.
#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TfrmEdit;
}
class NumberFieldValidator;
class QShowEvent;

class TfrmEdit : public QDialog {
    Q_OBJECT

public:
    explicit TfrmEdit(QWidget* parent = nullptr);
    ~TfrmEdit() override;

    // Puts a name and a number into the fields. A number longer than the
    // typing limit is shown and kept whole while the user only deletes from it.
    void fill(const QString& name, const QString& number);
    // The texts as they stand in the fields.
    QString name() const;
    QString number() const;

    // The handlers, each entered through the error box's guard.
    void FormShow();
    // Both edits: Enter and Down move on, Up moves back; the key goes on as well.
    void edtQRAKeyDown(int key);
    // The number field's character filter: a discarded character is set to 0.
    void edtNumberKeyPress(char& key);

    // The close box and Escape give Cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Moves the focus once the current key has been handled, as the old posted
    // "next dialog control" message did.
    void postFocusMove(bool next);

    std::unique_ptr<Ui::TfrmEdit> ui;
    NumberFieldValidator* numberFilter_ = nullptr;
};
