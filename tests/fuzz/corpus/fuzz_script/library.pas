var a: array of Variant;
SetLength(a, 2); a[0] := 1; a[1] := 'x';
PrintLn(Format('%d %s %5.2f %-4x|%1:s %*d', [3, 'y', 2.5, 255, 4, 7]));
PrintLn(Format('%s', a));
var d := EncodeDate(2024, 1, 2) + EncodeTime(3, 4, 5, 6);
PrintLn(VarType(d) = varDate); PrintLn(QuotedStr(VarToStr(Null)));
PrintLn(Ceil(2.1) + Floor(-2.1)); PrintLn(ArcTan2(1, 1)); PrintLn(DayOfWeek(d));
