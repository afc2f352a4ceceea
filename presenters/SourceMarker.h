// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Marks an English source for Qt's extractor (lupdate knows the macro by its
// name) in the core, which includes no Qt. Spelt as Qt spells it, so a file
// that also sees Qt's own definition gets the same one. Only the core's .cpp
// files include this.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif
