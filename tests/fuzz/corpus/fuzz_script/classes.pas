type
  TShape = class
    FName: String;
    constructor Create(const AName: String);
    function Area: Float; virtual;
    property Name: String read FName write FName;
  end;
  TCircle = class(TShape)
    R: Float;
    function Area: Float; override;
  end;
constructor TShape.Create(const AName: String); begin FName := AName; end;
function TShape.Area: Float; begin Result := 0; end;
function TCircle.Area: Float; begin Result := Pi * Sqr(R) + inherited Area; end;
var c := TCircle.Create('c');
c.R := 2;
if c is TShape then PrintLn((c as TShape).Area);
c.Free;
