' Late-bound use of the codec class through its registered ProgID. A script error ends
' cscript silently with exit code 0, so the test looks for the marker line instead.
Set codec = CreateObject("TeloFLVFile3.TeloExternalCodec.1")
WScript.Echo "codec Status=" & codec.Status & " NativeColorSpace=" & codec.NativeColorSpace
