// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/NumberFieldValidator.h"

#include <algorithm>
#include <string>

#include "dialer/NumberField.h"

namespace {

// Characters beyond ASCII are never a key: they stand as one that is none, so
// places in the text stay places in the core's text.
std::string Ascii(QStringView text)
{
    std::string out;
    out.reserve(std::size_t(text.size()));
    for (const QChar c : text)
        out += c.unicode() < 0x80 ? char(c.unicode()) : '\x7F';
    return out;
}

struct Edit {
    qsizetype start;
    qsizetype removed;   // characters of the old text replaced
    qsizetype inserted;  // characters of the new text in their place
};

// Which part of `before` was replaced to give `after`. The field leaves its
// cursor after what it put in, so the text behind the cursor is the old text's
// end; only where that does not hold is the change told by common ends alone.
Edit FindEdit(const QString& before, const QString& after, qsizetype cursor)
{
    qsizetype tail = after.size() - cursor;
    qsizetype keptEnd = before.size() - tail;
    if (cursor < 0 || cursor > after.size() || keptEnd < 0 ||
        QStringView(before).sliced(keptEnd) != QStringView(after).sliced(cursor)) {
        tail = 0;
        const qsizetype shorter = std::min(before.size(), after.size());
        qsizetype head = 0;
        while (head < shorter && before[head] == after[head])
            ++head;
        while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
            ++tail;
        return {head, before.size() - tail - head, after.size() - tail - head};
    }
    cursor = std::min(cursor, keptEnd);
    qsizetype head = 0;
    while (head < cursor && before[head] == after[head])
        ++head;
    return {head, keptEnd - head, after.size() - tail - head};
}

}  // namespace

NumberFieldValidator::NumberFieldValidator(QObject* parent) : QValidator(parent)
{}

void NumberFieldValidator::setFilled(const QString& text)
{
    filled_ = text;
    accepted_ = text;
}

QValidator::State NumberFieldValidator::validate(QString& input, int& pos) const
{
    if (input == accepted_ || input == filled_) {
        accepted_ = input;
        return Acceptable;
    }
    const Edit edit = FindEdit(accepted_, input, pos);
    const auto result = dialer::NumberFieldInsert(Ascii(accepted_), std::size_t(edit.start), std::size_t(edit.removed),
                                                  Ascii(QStringView(input).sliced(edit.start, edit.inserted)));
    if (!result)
        return Invalid;
    const std::size_t keptLength = result->cursor - std::size_t(edit.start);
    input = accepted_.left(edit.start) + QString::fromLatin1(result->text.substr(edit.start, keptLength)) +
            accepted_.sliced(edit.start + edit.removed);
    pos = int(result->cursor);
    accepted_ = input;
    return Acceptable;
}
