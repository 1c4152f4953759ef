type EMine = class(Exception) Code: Integer; end;
procedure Check(x: Integer);
begin
  if x < 0 then raise EMine.Create('negative');
end;
try
  try
    Check(-1);
  finally
    PrintLn('cleanup');
  end;
except
  on E: EMine do PrintLn(E.Message);
  on E: Exception do begin PrintLn('other'); raise; end;
else
  PrintLn('?');
end;
(* block comment *) { brace } // line
