function Outer(n: Integer): Integer;
var acc: Integer;
  procedure Add(k: Integer);
  begin
    acc := acc + k;
  end;
begin
  acc := 0;
  while n > 0 do begin Add(n); n := n - 1; end;
  Result := acc;
end;
var s := 'hello';
s[1] := 'H';
PrintLn(Copy(s, 2, 3) + UpperCase(s) + IntToStr(Outer(4)) + BoolToStr((1 < 2) and not False or (3 = 4)));
