; The Windows installer: installs Kalvoro for the current user only (no
; administrator rights), adds a Start-menu entry, makes Kalvoro the handler of
; tel: links (registered as a capable application too, and keeping the handler
; the user had, which the uninstaller puts back) and registers an uninstaller. The installed copy keeps its phone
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
; Kalvoro's own key: its capabilities, and the tel: handler it replaced.
!define KALVORO_KEY "Software\Kalvoro"
!define PREVIOUS_TEL "Software\Kalvoro\Previous tel handler"
!define TEL "Software\Classes\tel"

; One value of the tel: handler the user had, kept under PREVIOUS_TEL as NAME.
!macro SaveTelValue SUBKEY VALUE NAME
  ClearErrors
  ReadRegStr $0 HKCU "${TEL}${SUBKEY}" "${VALUE}"
  IfErrors +2
  WriteRegStr HKCU "${PREVIOUS_TEL}" "${NAME}" $0
!macroend

; Puts one value back as it was: the kept one, or none where there was none.
!macro RestoreTelValue SUBKEY VALUE NAME
  ClearErrors
  ReadRegStr $0 HKCU "${PREVIOUS_TEL}" "${NAME}"
  IfErrors 0 +3
  DeleteRegValue HKCU "${TEL}${SUBKEY}" "${VALUE}"
  Goto +2
  WriteRegStr HKCU "${TEL}${SUBKEY}" "${VALUE}" $0
!macroend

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
  ; Kalvoro as a capable application: the system's choice of default
  ; programs lists it for tel: links, whatever handler is chosen there.
  WriteRegStr HKCU "Software\Classes\Kalvoro.tel" "" "URL:Telephone number"
  WriteRegStr HKCU "Software\Classes\Kalvoro.tel" "URL Protocol" ""
  WriteRegStr HKCU "Software\Classes\Kalvoro.tel\DefaultIcon" "" "$INSTDIR\kalvoro.exe,0"
  WriteRegStr HKCU "Software\Classes\Kalvoro.tel\shell\open\command" "" '"$INSTDIR\kalvoro.exe" "%1"'
  WriteRegStr HKCU "${KALVORO_KEY}\Capabilities" "ApplicationName" "Kalvoro"
  WriteRegStr HKCU "${KALVORO_KEY}\Capabilities" "ApplicationDescription" "Touch-tone (DTMF) dialer"
  WriteRegStr HKCU "${KALVORO_KEY}\Capabilities\URLAssociations" "tel" "Kalvoro.tel"
  WriteRegStr HKCU "Software\RegisteredApplications" "Kalvoro" "${KALVORO_KEY}\Capabilities"
  ; The handler the user had is kept, once: installing again over Kalvoro
  ; must not keep Kalvoro as the one to go back to.
  ClearErrors
  ReadRegStr $0 HKCU "${PREVIOUS_TEL}" "Kept"
  IfErrors 0 telKept
  !insertmacro SaveTelValue "" "" "Name"
  !insertmacro SaveTelValue "" "URL Protocol" "URL Protocol"
  !insertmacro SaveTelValue "\DefaultIcon" "" "Icon"
  !insertmacro SaveTelValue "\shell\open\command" "" "Command"
  WriteRegStr HKCU "${PREVIOUS_TEL}" "Kept" "1"
  telKept:
  ; tel: links open Kalvoro with the link as its argument.
  WriteRegStr HKCU "${TEL}" "" "URL:Telephone number"
  WriteRegStr HKCU "${TEL}" "URL Protocol" ""
  WriteRegStr HKCU "${TEL}\DefaultIcon" "" "$INSTDIR\kalvoro.exe,0"
  WriteRegStr HKCU "${TEL}\shell\open\command" "" '"$INSTDIR\kalvoro.exe" "%1"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Kalvoro"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Kalvoro"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  ; A running Kalvoro holds its program file. Then nothing is removed and the
  ; uninstall entry stays: the user is asked to close it and try again (a
  ; silent uninstall ends with status 2). Closing the window for the user
  ; could lose what it is doing: a dial, an entry being edited.
  retry:
  ClearErrors
  Delete "$INSTDIR\kalvoro.exe"
  IfErrors 0 programRemoved
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Kalvoro is running. Close it, then choose Retry." /SD IDCANCEL IDRETRY retry
  SetErrorLevel 2
  Abort "Kalvoro is running; nothing was uninstalled."
  programRemoved:
  ; The phone book in %APPDATA%\Kalvoro is the user's and stays.
  Delete "$INSTDIR\*.wav"
  Delete "$INSTDIR\installed-copy"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Kalvoro.lnk"
  ; The tel: handler goes back to the one the user had, unless the user has
  ; chosen another since; of the rest only what Kalvoro added goes.
  ReadRegStr $1 HKCU "${TEL}\shell\open\command" ""
  StrCmp $1 '"$INSTDIR\kalvoro.exe" "%1"' 0 telChosenSince
  !insertmacro RestoreTelValue "" "" "Name"
  !insertmacro RestoreTelValue "" "URL Protocol" "URL Protocol"
  !insertmacro RestoreTelValue "\DefaultIcon" "" "Icon"
  !insertmacro RestoreTelValue "\shell\open\command" "" "Command"
  DeleteRegKey /ifempty HKCU "${TEL}\shell\open\command"
  DeleteRegKey /ifempty HKCU "${TEL}\shell\open"
  DeleteRegKey /ifempty HKCU "${TEL}\shell"
  DeleteRegKey /ifempty HKCU "${TEL}\DefaultIcon"
  DeleteRegKey /ifempty HKCU "${TEL}"
  telChosenSince:
  DeleteRegKey HKCU "Software\Classes\Kalvoro.tel"
  DeleteRegValue HKCU "Software\RegisteredApplications" "Kalvoro"
  DeleteRegKey /ifempty HKCU "Software\RegisteredApplications"
  DeleteRegKey HKCU "${KALVORO_KEY}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
