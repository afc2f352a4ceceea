// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/EditDialog.h"

#include <commctrl.h>

#include <algorithm>
#include <optional>
#include <string>

#include "dialer/NumberField.h"
#include "win32/ButtonPictures.h"
#include "win32/ErrorGuard.h"
#include "win32/FormControl.h"
#include "win32/ModalLoop.h"
#include "win32/Text.h"
#include "win32/Tr.h"
#include "win32/WindowClass.h"
#include "win32/form/UfrmEdit.h"

namespace win32 {

namespace {

constexpr wchar_t kClassName[] = L"TfrmEdit";
namespace ui = form::UfrmEdit;
constexpr int kOkId = 1, kCancelId = 2;

// Characters beyond ASCII are never a key: they stand as one that is none, so
// places in the text stay places in the core's text.
std::string Ascii(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (const wchar_t c : text)
        out += c < 0x80 ? char(c) : '\x7F';
    return out;
}

std::wstring FieldText(HWND field)
{
    std::wstring text(std::size_t(GetWindowTextLengthW(field)) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(field, text.data(), int(text.size()))));
    return text;
}

std::wstring ClipboardText(HWND owner)
{
    std::wstring text;
    if (!OpenClipboard(owner))
        return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// What `inserted` leaves in the number field over its selection, as typing
// those characters would; nullopt when nothing would go in.
std::optional<std::wstring> NumberFieldKeeps(HWND field, const std::wstring& inserted)
{
    DWORD start = 0, end = 0;
    SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const auto result = dialer::NumberFieldInsert(Ascii(FieldText(field)), start, end - start, Ascii(inserted));
    if (!result)
        return std::nullopt;
    return Widen(result->text.substr(start, result->cursor - start));
}

}  // namespace

TfrmEdit::TfrmEdit(HINSTANCE instance, HWND owner) : owner_(owner)
{
    RegisterWindowClass(instance, {kClassName, ForwardToObject<TfrmEdit>});
    // The window, its controls' places and captions as its definition gives them.
    CreateFixedDialog(instance, owner, kClassName, CaptionOf(ui::kContext, ui::frmEdit),
                      POINT{ui::frmEdit.x, ui::frmEdit.y}, SIZE{ui::frmEdit.width, ui::frmEdit.height}, this);
    auto child = [&](const wchar_t* cls, DWORD s, DWORD ex, const FormControl& place, int id) {
        HWND c = CreateWindowExW(ex, cls, CaptionOf(ui::kContext, place).c_str(), WS_CHILD | WS_VISIBLE | s, place.x,
                                 place.y, place.width, place.height, hwnd_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), FALSE);
        return c;
    };
    // A caption keeps its place and is never cut, whatever font stands in: it
    // grows to its text, up to the field beside it.
    auto caption = [&](const FormControl& place, int id) {
        HWND label = child(L"STATIC", SS_LEFT, 0, place, id);
        const std::wstring text = CaptionOf(ui::kContext, place);
        HDC dc = GetDC(label);
        HGDIOBJ old = SelectObject(dc, DialogFont());
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &extent);
        SelectObject(dc, old);
        ReleaseDC(label, dc);
        const int width = std::min<int>(std::max<int>(place.width, extent.cx), ui::edtQRA.x - place.x);
        SetWindowPos(label, nullptr, 0, 0, width, place.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    caption(ui::Label1, 10);
    caption(ui::Label2, 11);
    edtQRA = child(L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, ui::edtQRA, 20);
    edtNumber = child(L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, ui::edtNumber, 21);
    btnOk = child(L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0, ui::btnOk, kOkId);
    btnCancel = child(L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0, ui::btnCancel, kCancelId);
    SetButtonPicture(btnOk, ButtonPicture::Ok);
    SetButtonPicture(btnCancel, ButtonPicture::Cancel);
    SendMessageW(edtNumber, EM_SETLIMITTEXT, dialer::kNumberTypingLimit, 0);
    SetWindowSubclass(edtQRA, FieldProc, 1, reinterpret_cast<DWORD_PTR>(this));
    SetWindowSubclass(edtNumber, FieldProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

TfrmEdit::~TfrmEdit()
{
    if (IsWindow(hwnd_))
        DestroyWindow(hwnd_);
}

void TfrmEdit::fill(const std::string& name, const std::string& number)
{
    SetWindowTextW(edtQRA, Widen(name).c_str());
    // Set here only, before the text: the limit restricts typing, never what was stored.
    SendMessageW(edtNumber, EM_SETLIMITTEXT, std::max<std::size_t>(dialer::kNumberTypingLimit, Widen(number).size()),
                 0);
    SetWindowTextW(edtNumber, Widen(number).c_str());
}

std::string TfrmEdit::name() const
{
    return WindowTextUtf8(edtQRA);
}

std::string TfrmEdit::number() const
{
    return WindowTextUtf8(edtNumber);
}

int TfrmEdit::showModal()
{
    result_ = 0;
    PlaceOnOwnersScreen(hwnd_, owner_, POINT{220, 127});
    // On show the focus is in the name field, whatever the last use left.
    SetFocus(edtQRA);
    PostMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edtQRA), TRUE);
    return RunModal(hwnd_, owner_, &result_, [this](MSG& msg) { return preview(msg); });
}

bool TfrmEdit::preview(MSG& msg)
{
    if (msg.message != WM_KEYDOWN)
        return false;
    if (msg.wParam == VK_ESCAPE) {
        result_ = kCancelId;
        return true;
    }
    // A focused button is pressed by Enter, though neither is the default.
    if (msg.wParam == VK_RETURN && (msg.hwnd == btnOk || msg.hwnd == btnCancel)) {
        result_ = msg.hwnd == btnOk ? kOkId : kCancelId;
        return true;
    }
    // Enter in a field goes to the field's own handler, never to a default button.
    if (msg.wParam == VK_RETURN && (msg.hwnd == edtQRA || msg.hwnd == edtNumber)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        return true;
    }
    return false;
}

LRESULT CALLBACK TfrmEdit::FieldProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data)
{
    auto* self = reinterpret_cast<TfrmEdit*>(data);
    if (msg == WM_KEYDOWN) {
        // Enter and Down move on, Up moves back, once the key has been handled.
        if (wp == VK_RETURN || wp == VK_DOWN)
            PostMessageW(self->hwnd_, WM_NEXTDLGCTL, 0, FALSE);
        if (wp == VK_UP)
            PostMessageW(self->hwnd_, WM_NEXTDLGCTL, 1, FALSE);
    }
    if (msg == WM_CHAR && hwnd == self->edtNumber) {
        const auto c = wp;
        // Tab, Enter and the keypad's captions pass; so do the editing
        // shortcuts (Ctrl+Z, Ctrl+X, Ctrl+C, Ctrl+V, Ctrl+A), which type nothing.
        const bool shortcut = c == 0x1A || c == 0x18 || c == 0x03 || c == 0x16 || c == 0x01;
        const bool key = c < 0x80 && dialer::IsNumberFieldCharacter(char(c));
        if (!(c == '\t' || c == '\r' || shortcut || key))
            return 0;
        // A key that would make the number longer than typing may is refused,
        // over a selection too: the field's own limit lets a long stored number be.
        bool keeps = false;
        if (key)
            Guarded(self->hwnd_, [&] { keeps = NumberFieldKeeps(hwnd, std::wstring(1, wchar_t(c))).has_value(); });
        if (key && !keeps)
            return 0;
    }
    // Every paste (Ctrl+V, the context menu) comes as WM_PASTE; the field's
    // Shift+Insert pastes without it, so it is turned into one.
    if (msg == WM_KEYDOWN && hwnd == self->edtNumber && wp == VK_INSERT && GetKeyState(VK_SHIFT) < 0 &&
        GetKeyState(VK_CONTROL) >= 0) {
        SendMessageW(hwnd, WM_PASTE, 0, 0);
        return 0;
    }
    if (msg == WM_PASTE && hwnd == self->edtNumber) {
        // What typing the clipboard's characters would have left, and no more.
        Guarded(self->hwnd_, [&] {
            if (const auto kept = NumberFieldKeeps(hwnd, ClipboardText(self->hwnd_)))
                SendMessageW(hwnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(kept->c_str()));
        });
        return 0;
    }
    if (msg == WM_GETDLGCODE && (wp == VK_RETURN))
        return DLGC_WANTALLKEYS;
    return DefSubclassProc(hwnd, msg, wp, lp);
}

LRESULT TfrmEdit::onMessage(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_COMMAND:
        if (HIWORD(wp) == BN_CLICKED && (LOWORD(wp) == kOkId || LOWORD(wp) == kCancelId)) {
            result_ = LOWORD(wp);
            return 0;
        }
        break;
    case WM_NEXTDLGCTL: {
        // The dialog manager's focus move, for a window that is no dialog box.
        HWND next = LOWORD(lp) ? reinterpret_cast<HWND>(wp) : GetNextDlgTabItem(hwnd_, GetFocus(), wp != 0);
        if (next)
            SetFocus(next);
        if (next && (next == btnOk || next == btnCancel))
            SendMessageW(next, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        return 0;
    }
    case WM_CLOSE: result_ = kCancelId; return 0;
    default: break;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace win32
