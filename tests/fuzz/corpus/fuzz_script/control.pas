program P;
const N = 10; Names = 'abc';
var i, k: Integer; s: String;
function Fact(n: Integer): Integer; forward;
function Fact(n: Integer): Integer;
begin
  if n <= 1 then exit(1);
  Result := n * Fact(n - 1);
end;
procedure Swap(var a, b: Integer); var t: Integer; begin t := a; a := b; b := t; end;
begin
  for i := N downto 1 do
    case i mod 4 of
      0: s := s + 'x';
      1..2: s := s + #65;
    else
      continue;
    end;
  k := 0;
  while k < 100 do begin Inc(k, 7); if k in [14, 28..30] then break; end;
  repeat Dec(k) until k <= 0;
  Swap(i, k);
  PrintLn(Fact(5) shl 2 xor $F0 div 3);
end.
