// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The item editor's number field sees every change through this validator,
// whichever way the text came (a typed key, Ctrl+V, Shift+Insert, the context
// menu, a middle click, a drop): what was put in is reduced to what typing the
// same characters would have left (dialer::NumberFieldInsert).
#include <QString>
#include <QValidator>

class NumberFieldValidator : public QValidator {
public:
    explicit NumberFieldValidator(QObject* parent = nullptr);

    // The text the program puts into the field: taken as it stands (a longer
    // or odd number from the file is kept whole), and taken again when the
    // user's edits lead back to it (an undo).
    void setFilled(const QString& text);

    State validate(QString& input, int& pos) const override;

private:
    QString filled_;
    // The field's text as last let through: what an edit is measured against.
    mutable QString accepted_;
};
