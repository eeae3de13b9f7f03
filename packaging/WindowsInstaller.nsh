; What the orb42-update installer does beyond CPack's NSIS template (packaging/Windows.cmake
; includes this file at the top of the script, as UTF-8, and calls these from the template's
; install and uninstall sections).
!include FileFunc.nsh
!include LogicLib.nsh

!define ORB42_UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\orb42-update"
!define ORB42_MAKER_KEY "Software\TALVIRE"
!define ORB42_VENDOR_KEY "${ORB42_MAKER_KEY}\orb42-update"

; The Start-menu entries in the installer's language: French where it speaks French, English
; otherwise (the languages the wizard itself speaks).
!define ORB42_PROGRAM_FR "Mise à jour du logiciel ORB42"
!define ORB42_PROGRAM_EN "ORB42 firmware update"
!define ORB42_UNINSTALL_FR "Désinstaller"
!define ORB42_UNINSTALL_EN "Uninstall"

; $R0: the program's entry, $R1: the uninstaller's, in the language the installer speaks.
!macro Orb42EntryNames
  ${If} $LANGUAGE == 1036
    StrCpy $R0 "${ORB42_PROGRAM_FR}"
    StrCpy $R1 "${ORB42_UNINSTALL_FR}"
  ${Else}
    StrCpy $R0 "${ORB42_PROGRAM_EN}"
    StrCpy $R1 "${ORB42_UNINSTALL_EN}"
  ${EndIf}
!macroend

; The program's Start-menu entry (in the template's Start-menu block, before it adds its own
; Uninstall.lnk, which Orb42RecordInstallation then names in the same language).
!macro Orb42CreateShortcuts
  Push $R0
  Push $R1
  !insertmacro Orb42EntryNames
  CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\$R0.lnk" "$INSTDIR\orb42-update.exe"
  Pop $R1
  Pop $R0
!macroend

; The uninstaller removes the entries in whichever language they were made; the template removes
; its own Uninstall.lnk. $MUI_TEMP is the Start-menu folder there.
!macro Orb42DeleteShortcuts
  Delete "$SMPROGRAMS\$MUI_TEMP\${ORB42_PROGRAM_FR}.lnk"
  Delete "$SMPROGRAMS\$MUI_TEMP\${ORB42_PROGRAM_EN}.lnk"
  Delete "$SMPROGRAMS\$MUI_TEMP\${ORB42_UNINSTALL_FR}.lnk"
!macroend

; Once everything else is gone (the template removes TALVIRE\orb42-update), the maker's own key
; goes too, unless something else of TALVIRE's is under it (/ifempty: no subkey, no value).
Function un.onUninstSuccess
  DeleteRegKey /ifempty SHCTX "${ORB42_MAKER_KEY}"
FunctionEnd

; Removes the installation that the Add/Remove Programs entry names, wherever its folder is, before
; the new one goes in: its own uninstaller runs silently and in place (_?=, without copying itself
; to the temporary folder, so that ExecWait waits for the uninstall itself), which leaves that
; uninstaller behind; it goes here, and the old folder with it unless something of the user's is
; still inside. An entry whose uninstaller is gone (a folder deleted by hand) is simply replaced.
; Silent in an interactive install as well: the user has chosen to install, and the details list
; names the folder that was removed.
Function Orb42RemovePreviousInstallation
  Push $R0
  Push $R1
  Push $R2
  ReadRegStr $R0 HKLM "${ORB42_UNINSTALL_KEY}" "UninstallString"
  ; "C:\...\Uninstall.exe", quoted by this installer; unquoted by older ones.
  StrCpy $R1 $R0 1
  ${If} $R1 == '"'
    StrCpy $R0 $R0 "" 1
    StrCpy $R1 $R0 1 -1
    ${If} $R1 == '"'
      StrCpy $R0 $R0 -1
    ${EndIf}
  ${EndIf}
  ${If} $R0 != ""
  ${AndIf} ${FileExists} $R0
    ${GetParent} $R0 $R1
    DetailPrint "Removing the installation in $R1"
    ClearErrors
    ExecWait '"$R0" /S _?=$R1' $R2
    ${If} ${Errors}
    ${OrIf} $R2 != 0
      DetailPrint "The uninstaller of $R1 failed ($R2): that folder stays"
    ${Else}
      Delete $R0
      RMDir $R1
    ${EndIf}
  ${EndIf}
  Pop $R2
  Pop $R1
  Pop $R0
FunctionEnd

; The Add/Remove Programs values that the template does not write: the folder, and the size of
; what is in it (KiB), measured once everything is there; and the language the installer spoke,
; where Modern UI keeps it ("Installer Language", a LANGID).
!macro Orb42RecordInstallation
  Push $R0
  Push $R1
  Push $R2
  WriteRegStr SHCTX "${ORB42_UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  ${GetSize} "$INSTDIR" "/S=0K" $R0 $R1 $R2
  WriteRegDWORD SHCTX "${ORB42_UNINSTALL_KEY}" "EstimatedSize" $R0
  WriteRegStr SHCTX "${ORB42_VENDOR_KEY}" "Installer Language" $LANGUAGE
  ; The template's uninstaller entry, in the installer's language (there is none when the user
  ; chose no Start-menu folder).
  !insertmacro Orb42EntryNames
  ${If} $R1 != "${ORB42_UNINSTALL_EN}"
  ${AndIf} ${FileExists} "$SMPROGRAMS\$STARTMENU_FOLDER\${ORB42_UNINSTALL_EN}.lnk"
    Rename "$SMPROGRAMS\$STARTMENU_FOLDER\${ORB42_UNINSTALL_EN}.lnk" "$SMPROGRAMS\$STARTMENU_FOLDER\$R1.lnk"
  ${EndIf}
  Pop $R2
  Pop $R1
  Pop $R0
!macroend
