// SPDX-License-Identifier: GPL-3.0-or-later
#include "win32/MemDialog.h"

#include <commctrl.h>

#include <utility>

#include "win32/ErrorGuard.h"
#include "win32/FormControl.h"
#include "win32/MessageText.h"
#include "win32/ModalLoop.h"
#include "win32/SpeedButton.h"
#include "win32/Text.h"
#include "win32/Tr.h"
#include "win32/WindowClass.h"
#include "win32/form/UfrmMem.h"

namespace win32 {

namespace {

constexpr wchar_t kClassName[] = L"TfrmMem";
namespace ui = form::UfrmMem;
constexpr int kListId = 10, kAddId = 11, kDeleteId = 12, kEditId = 13;
constexpr int kOk = 1, kCancel = 2;

// The buttons' pictures, drawn as the old 25-pixel images were: a green plus,
// a red minus and "a|b" on yellow, each with a grey shadow.
void DrawPicture(HDC dc, RECT r, int id)
{
    const int x = (r.left + r.right - 25) / 2, y = (r.top + r.bottom - 25) / 2;
    auto box = [&](int l, int t, int w, int h, COLORREF c) {
        HBRUSH b = CreateSolidBrush(c);
        RECT rc{x + l, y + t, x + l + w, y + t + h};
        FillRect(dc, &rc, b);
        DeleteObject(b);
    };
    const COLORREF shadow = RGB(128, 128, 128);
    if (id == kAddId) {
        box(11, 5, 5, 17, shadow);
        box(4, 12, 19, 5, shadow);
        box(9, 3, 5, 17, RGB(0, 160, 0));
        box(2, 10, 19, 5, RGB(0, 160, 0));
    } else if (id == kDeleteId) {
        box(4, 12, 19, 5, shadow);
        box(2, 10, 19, 5, RGB(220, 0, 0));
    } else {
        box(4, 7, 19, 13, shadow);
        box(2, 5, 19, 13, RGB(255, 255, 0));
        RECT text{x + 2, y + 5, x + 21, y + 18};
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        HGDIOBJ old = SelectObject(dc, DialogFont());
        DrawTextW(dc, L"a|b", 3, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, old);
    }
}

// While a store waits for another one to end (a few seconds at most), the
// windows keep drawing themselves; clicks and keys wait their turn. Bounded,
// as a window that never validates what it was asked to paint would keep
// asking.
void KeepDrawing()
{
    MSG msg;
    for (int i = 0; i < 64 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT | PM_QS_SENDMESSAGE); ++i)
        DispatchMessageW(&msg);
}

}  // namespace

TfrmMem::TfrmMem(HINSTANCE instance, HWND owner, phonebook::MemoryFileLocation location)
    : owner_(owner), presenter_(*this, Tr, KeepDrawing)
{
    presenter_.setMemoryFile(std::move(location));
    RegisterWindowClass(instance, {kClassName, ForwardToObject<TfrmMem>});
    // The window, its controls' places and names as its definition gives them.
    CreateFixedDialog(instance, owner, kClassName, CaptionOf(ui::kContext, ui::frmMem),
                      POINT{ui::frmMem.x, ui::frmMem.y}, SIZE{ui::frmMem.width, ui::frmMem.height}, this);
    const FormControl& list = ui::ListBox;
    ListBox = CreateWindowExW(
        WS_EX_CLIENTEDGE, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY, list.x, list.y,
        list.width, list.height, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)), instance, nullptr);
    SendMessageW(ListBox, WM_SETFONT, reinterpret_cast<WPARAM>(DialogFont()), FALSE);
    SendMessageW(ListBox, LB_SETITEMHEIGHT, 0, 13);
    // Its whole lines were counted at the font's own item height when it was
    // made: sized again, it shows 19 lines of 13 in 201 x 251.
    SetWindowPos(ListBox, nullptr, 0, 0, list.width, list.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The picture buttons' window texts are their accessible names.
    auto button = [&](const FormControl& place, int id) {
        return CreateWindowExW(0, L"BUTTON", TrW(ui::kContext, place.accessibleName).c_str(),
                               WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, place.x, place.y, place.width, place.height, hwnd_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
    };
    SpeedButton1 = button(ui::SpeedButton1, kAddId);
    SpeedButton3 = button(ui::SpeedButton3, kEditId);
    SpeedButton2 = button(ui::SpeedButton2, kDeleteId);
    for (HWND b : {SpeedButton1, SpeedButton2, SpeedButton3})
        MakeSpeedButton(b, ListBox);
    frmEdit = std::make_unique<TfrmEdit>(instance, hwnd_);
}

TfrmMem::~TfrmMem()
{
    if (IsWindow(hwnd_))
        DestroyWindow(hwnd_);
}

std::optional<std::string> TfrmMem::pick()
{
    result_ = 0;
    PlaceOnOwnersScreen(hwnd_, owner_, POINT{231, 108});
    Guarded(hwnd_, [this] { presenter_.shown(); });
    SetFocus(ListBox);
    if (RunModal(hwnd_, owner_, &result_, [this](MSG& msg) { return preview(msg); }) != kOk)
        return std::nullopt;
    return presenter_.pickedNumber();
}

void TfrmMem::ReloadList()
{
    Guarded(hwnd_, [this] { presenter_.relist(); });
}

void TfrmMem::SpeedButton1Click()
{
    Guarded(hwnd_, [this] { presenter_.add(); });
}

void TfrmMem::SpeedButton3Click()
{
    Guarded(hwnd_, [this] { presenter_.edit(); });
}

void TfrmMem::SpeedButton2Click()
{
    Guarded(hwnd_, [this] { presenter_.remove(); });
}

void TfrmMem::ListBoxDblClick()
{
    Guarded(hwnd_, [this] { presenter_.pick(); });
}

void TfrmMem::showNames(const std::vector<std::string>& names)
{
    SendMessageW(ListBox, LB_RESETCONTENT, 0, 0);
    for (const std::string& name : names)
        SendMessageW(ListBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Widen(name).c_str()));
}

void TfrmMem::selectRow(std::size_t row)
{
    SendMessageW(ListBox, LB_SETCURSEL, WPARAM(row), 0);
}

std::optional<std::size_t> TfrmMem::selectedRow() const
{
    const auto at = SendMessageW(ListBox, LB_GETCURSEL, 0, 0);
    if (at == LB_ERR)
        return std::nullopt;
    return std::size_t(at);
}

std::string TfrmMem::collationLocale() const
{
    // The locale a sorted list box would sort by.
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    if (GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH) == 0)
        return {};
    return Narrow(name);
}

std::optional<presenters::EditedEntry> TfrmMem::editEntry(const std::string& name, const std::string& number)
{
    frmEdit->fill(name, number);
    if (frmEdit->showModal() != kOk)
        return std::nullopt;
    return presenters::EditedEntry{frmEdit->name(), frmEdit->number()};
}

bool TfrmMem::confirm(const std::string& question)
{
    return MessageBoxW(hwnd_, Widen(question).c_str(), L"Kalvoro", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void TfrmMem::tell(const std::string& notice)
{
    MessageBoxW(hwnd_, Widen(notice).c_str(), L"Kalvoro", MB_OK | MB_ICONINFORMATION);
}

void TfrmMem::closeWithPick()
{
    result_ = kOk;
}

bool TfrmMem::preview(MSG& msg)
{
    if (msg.message != WM_KEYDOWN)
        return false;
    if (msg.wParam == VK_RETURN && presenter_.hasSelection()) {
        ListBoxDblClick();
        return true;
    }
    if (msg.wParam == VK_ESCAPE) {
        result_ = kCancel;
        return true;
    }
    if (msg.wParam == VK_DELETE && msg.hwnd == ListBox) {
        SpeedButton2Click();
        return true;
    }
    return false;
}

LRESULT TfrmMem::onMessage(UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case kAddId: SpeedButton1Click(); return 0;
        case kEditId: SpeedButton3Click(); return 0;
        case kDeleteId: SpeedButton2Click(); return 0;
        case kListId:
            if (HIWORD(wp) == LBN_DBLCLK)
                ListBoxDblClick();
            return 0;
        default: break;
        }
        break;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        RECT r = item->rcItem;
        DrawFrameControl(item->hDC, &r, DFC_BUTTON,
                         DFCS_BUTTONPUSH | ((item->itemState & ODS_SELECTED) ? DFCS_PUSHED : 0));
        if (item->itemState & ODS_SELECTED)
            OffsetRect(&r, 1, 1);
        DrawPicture(item->hDC, r, int(item->CtlID));
        return TRUE;
    }
    case WM_ACTIVATE:
        // The list holds the focus: back from the item editor, an error box
        // or the Delete question, the arrows and Delete work on it at once.
        if (LOWORD(wp) != WA_INACTIVE)
            SetFocus(ListBox);
        return 0;
    case WM_CLOSE: result_ = kCancel; return 0;
    default: break;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

}  // namespace win32
