type
  TPoint = record X, Y: Float; end;
  TPoly = array of TPoint;
  TGrid = array[1..3, 1..3] of Integer;
var p: TPoly; g: TGrid; q: TPoint;
SetLength(p, 3);
p[1].X := 1.5e-3; q := p[1]; q.Y := -2;
g[2, 3] := Length(p) + High(g) - Low(g[1]);
var d: DateTime := EncodeDate(2020, 1, 31) + 0.5;
var v: Variant := d;
PrintLn(VarToStr(v) + ' ' + FloatToStr(q.X) + '''s');
