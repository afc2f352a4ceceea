; The Windows installer: installs Kalvoro for the current user only (no
; administrator rights), adds a Start-menu entry, makes Kalvoro the handler of
; tel: links and registers an uninstaller. The installed copy keeps its phone
; book in %APPDATA%\Kalvoro, as the installed-copy marker beside it says.
; Built by makensis with -DSTAGE=<folder with the files> -DOUTFILE=<installer> -DVERSION=<x.y>
; -DTARGET=<amd64-unicode or x86-unicode>: a 64-bit installer for the 64-bit program
; (it also runs where only 64-bit Wine is), a 32-bit one for the 32-bit program.
Target ${TARGET}
Name "Kalvoro"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\Kalvoro"
SetCompressor /SOLID lzma
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kalvoro"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Kalvoro"
  SetOutPath "$INSTDIR"
  File "${STAGE}\kalvoro.exe"
  File "${STAGE}\*.wav"
  File "${STAGE}\installed-copy"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\THIRD-PARTY-NOTICES.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\Kalvoro.lnk" "$INSTDIR\kalvoro.exe"
  ; tel: links open Kalvoro with the link as its argument.
  WriteRegStr HKCU "Software\Classes\tel" "" "URL:Telephone number"
  WriteRegStr HKCU "Software\Classes\tel" "URL Protocol" ""
  WriteRegStr HKCU "Software\Classes\tel\DefaultIcon" "" "$INSTDIR\kalvoro.exe,0"
  WriteRegStr HKCU "Software\Classes\tel\shell\open\command" "" '"$INSTDIR\kalvoro.exe" "%1"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Kalvoro"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Kalvoro"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  ; The phone book in %APPDATA%\Kalvoro is the user's and stays.
  Delete "$INSTDIR\kalvoro.exe"
  Delete "$INSTDIR\*.wav"
  Delete "$INSTDIR\installed-copy"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Kalvoro.lnk"
  DeleteRegKey HKCU "Software\Classes\tel"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
