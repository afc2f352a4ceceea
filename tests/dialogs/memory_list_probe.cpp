// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt Memory dialog's list as a user sees it, for the cross-face test: the
// dialog is given the phone book FILE and writes the names its list shows,
// one a line (UTF-8), to OUT. The Windows build's probe does the same under
// Wine, and the two lists must be equal.
// With PICTURE, the dialog as drawn is saved there too (PNG), to look at.
// Usage: memory_list_probe FILE OUT [PICTURE]
#include <QApplication>
#include <QFile>
#include <QListWidget>

#include <cstdio>

#include "forms/UfrmMem.h"

int main(int argc, char* argv[])
{
    if (argc != 3 && argc != 4) {
        std::fputs("usage: memory_list_probe FILE OUT [PICTURE]\n", stderr);
        return 2;
    }
    int toolkitArgc = 1;
    QApplication app(toolkitArgc, argv);
    TfrmMem mem;
    mem.setMemoryFile({argv[1], {}, false});
    mem.ReloadList();
    const auto* list = mem.findChild<QListWidget*>(QStringLiteral("ListBox"));
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (list == nullptr || !out.open(QIODevice::WriteOnly))
        return 1;
    for (int row = 0; row < list->count(); ++row)
        out.write(list->item(row)->text().toUtf8() + '\n');
    if (argc == 4 && !mem.grab().save(QString::fromLocal8Bit(argv[3])))
        return 1;
    return 0;
}
