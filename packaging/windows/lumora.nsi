; SPDX-License-Identifier: GPL-3.0-or-later
; The Windows installer: per user, without administrator rights, into
; %LOCALAPPDATA%\Programs\Lumora, with Start-menu entries for the desktop tool and the web edition.
; "Start Lumora with Windows" is the program's own option, set through lumora.exe itself. The
; uninstaller removes the programs, their entries and the Run value that points at them; profiles
; and settings in Documents stay. Silent: "/S" (with "/START-WITH-WINDOWS" for the option), and
; "Uninstall Lumora.exe /S". scripts/package-windows passes BUILD, SOURCE, OUT, VERSION and ICON.
; A 64-bit installer for the 64-bit programs (Wine here runs 64-bit programs only).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"
!include "FileFunc.nsh"

Name "Lumora ${VERSION}"
OutFile "${OUT}"
InstallDir "$LOCALAPPDATA\Programs\Lumora"
InstallDirRegKey HKCU "Software\Lumora" "InstallFolder"
BrandingText "Lumora ${VERSION}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumora"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define APPROVED_KEY "Software\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run"
!define RUN_NAME "Lumora - Camera Settings Tool"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Lumora"
VIAddVersionKey "FileDescription" "Lumora - Camera Settings Tool setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "GPL-3.0-or-later"
VIAddVersionKey "CompanyName" "Lumora developers"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\lumora.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Lumora now"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Lumora" SectionPrograms
  SectionIn RO
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${BUILD}/src/desktop/lumora.exe"
  File "${BUILD}/src/web/lumoraweb.exe"
  File "${BUILD}/src/web/lumoraweb-window.exe"
  File "${BUILD}/tools/probe/lumora-probe.exe"
  File "${BUILD}/tools/deck/lumora-deck.exe"
  File "/oname=COPYRIGHT.txt" "${SOURCE}/packaging/debian/copyright"
  WriteUninstaller "$INSTDIR\Uninstall Lumora.exe"

  CreateDirectory "$SMPROGRAMS\Lumora"
  CreateShortcut "$SMPROGRAMS\Lumora\Lumora.lnk" "$INSTDIR\lumora.exe" "" "$INSTDIR\lumora.exe" 0
  CreateShortcut "$SMPROGRAMS\Lumora\Lumora web edition.lnk" "$INSTDIR\lumoraweb-window.exe" "" \
    "$INSTDIR\lumoraweb-window.exe" 0
  CreateShortcut "$SMPROGRAMS\Lumora\Uninstall Lumora.lnk" "$INSTDIR\Uninstall Lumora.exe"

  WriteRegStr HKCU "Software\Lumora" "InstallFolder" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Lumora ${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Lumora developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\lumora.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall Lumora.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall Lumora.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section /o "Start Lumora with Windows" SectionStartWithWindows
  ; The program's own option: the setting and the Run value, as its check box writes them.
  ExecWait '"$INSTDIR\lumora.exe" --start-at-login=on' $0
  StrCmp $0 0 +2
    DetailPrint "Start with Windows could not be set (lumora.exe ended with $0)"
SectionEnd

; "/START-WITH-WINDOWS" ticks the option for a silent installation ("/S").
Function .onInit
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/START-WITH-WINDOWS" $1
  IfErrors +2
    SectionSetFlags ${SectionStartWithWindows} ${SF_SELECTED}
FunctionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionPrograms} "The desktop tool, the web edition and their command-line helpers."
  !insertmacro MUI_DESCRIPTION_TEXT ${SectionStartWithWindows} "Lumora starts when you sign in (the option of the same name in Lumora's options)."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Section "Uninstall"
  SetShellVarContext current
  ; Only a Run value that starts this installation goes; another copy's stays.
  ReadRegStr $0 HKCU "${RUN_KEY}" "${RUN_NAME}"
  Push $0
  Push "$INSTDIR\lumora.exe"
  Call un.Contains
  Pop $2
  StrCmp $2 1 0 +3
    DeleteRegValue HKCU "${RUN_KEY}" "${RUN_NAME}"
    DeleteRegValue HKCU "${APPROVED_KEY}" "${RUN_NAME}"

  Delete "$INSTDIR\lumora.exe"
  Delete "$INSTDIR\lumoraweb.exe"
  Delete "$INSTDIR\lumoraweb-window.exe"
  Delete "$INSTDIR\lumora-probe.exe"
  Delete "$INSTDIR\lumora-deck.exe"
  Delete "$INSTDIR\COPYRIGHT.txt"
  Delete "$INSTDIR\Uninstall Lumora.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Lumora\Lumora.lnk"
  Delete "$SMPROGRAMS\Lumora\Lumora web edition.lnk"
  Delete "$SMPROGRAMS\Lumora\Uninstall Lumora.lnk"
  RMDir "$SMPROGRAMS\Lumora"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "Software\Lumora"
SectionEnd

; Pushes 1 when the first string holds the second (letter case ignored), else 0.
Function un.Contains
  Exch $R1 ; needle
  Exch
  Exch $R0 ; haystack
  Push $R2
  Push $R3
  Push $R4
  StrLen $R3 $R1
  StrCpy $R4 0
  loop:
    StrCpy $R2 $R0 $R3 $R4
    StrCmp $R2 "" none
    StrCmp $R2 $R1 found
    IntOp $R4 $R4 + 1
    Goto loop
  found:
    StrCpy $R0 1
    Goto done
  none:
    StrCpy $R0 0
  done:
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Exch $R0
FunctionEnd
