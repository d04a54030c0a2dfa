{ Stock keeping for the shop front: items, the stock list and its report.
  Quantities may now be fractional, for goods sold by weight. }
unit Inventory;

interface

uses
  SysUtils, Classes, Contnrs;

const
  MaxItems = 1000;
  DefaultCurrency = 'EUR';
  ReorderLevel: Double = 10.0;
  ReportSeparator = #9;

type
  TItemKind = (ikPart, ikTool, ikService, ikBulk);
  TItemKinds = set of TItemKind;
  TPrice = Currency;

  TStockItem = class(TPersistent)
  private
    FCode: string;
    FName: string;
    FQuantity: Double;
    FPrice: TPrice;
    FKind: TItemKind;
    FSupplier: string;
    procedure SetQuantity(Value: Double);
  public
    constructor Create(const ACode, AName: string);
    function Value: TPrice;
    function NeedsReorder: Boolean;
    procedure Assign(Source: TPersistent); override;
    property Code: string read FCode;
    property Name: string read FName write FName;
    property Quantity: Double read FQuantity write SetQuantity;
    property Price: TPrice read FPrice write FPrice;
    property Supplier: string read FSupplier write FSupplier;
  end;

  TStockList = class(TObjectList)
  private
    function GetItem(Index: Integer): TStockItem;
  public
    function FindByCode(const ACode: string): TStockItem;
    function TotalValue: TPrice;
    property Items[Index: Integer]: TStockItem read GetItem; default;
  end;

function FormatPrice(APrice: TPrice): string;
procedure WriteReport(AList: TStockList; AStrings: TStrings;
  const ASeparator: string);

var
  Stock: TStockList;
  LastReport: TDateTime;
  ReportCount: Integer;

implementation

{ TStockItem }

constructor TStockItem.Create(const ACode, AName: string);
begin
  inherited Create;
  FCode := ACode;
  FName := AName;
  FKind := ikPart;
end;

procedure TStockItem.SetQuantity(Value: Double);
begin
  if Value < 0 then
    raise EInvalidOp.Create('Negative quantity for ' + FCode);
  FQuantity := Value;
end;

function TStockItem.Value: TPrice;
begin
  Result := FQuantity * FPrice;
end;

function TStockItem.NeedsReorder: Boolean;
begin
  // Services are never reordered.
  Result := (FKind <> ikService) and (FQuantity < ReorderLevel);
end;

procedure TStockItem.Assign(Source: TPersistent);
begin
  if Source is TStockItem then
  begin
    FName := TStockItem(Source).Name;
    FQuantity := TStockItem(Source).Quantity;
    FPrice := TStockItem(Source).Price;
  end
  else
    inherited Assign(Source);
end;

{ TStockList }

function TStockList.GetItem(Index: Integer): TStockItem;
begin
  Result := TStockItem(inherited Items[Index]);
end;

FUNCTION TStockList.FindByCode(CONST ACode: STRING): TStockItem;
VAR
  I: Integer;
BEGIN
  FOR I := 0 TO Count - 1 DO
    IF SameText(Items[I].Code, ACode) THEN
    BEGIN
      Result := Items[I];
      Exit;
    END;
  Result := NIL;
END;

function TStockList.TotalValue: TPrice;
var
  I: Integer;
begin
  Result := 0;
  for I := 0 to Count - 1 do
    Result := Result + Items[I].Value;
end;

function FormatPrice(APrice: TPrice): string;
begin
  Result := FormatFloat('0.00', APrice) + ' ' + DefaultCurrency;
end;

procedure WriteReport(AList: TStockList; AStrings: TStrings;
  const ASeparator: string);
var
  I: Integer;
begin
  AStrings.Clear;
  for I := 0 to AList.Count - 1 do
    AStrings.Add(AList[I].Code + ASeparator + AList[I].Name + ASeparator +
      FormatPrice(AList[I].Value));
  LastReport := Now;
  Inc(ReportCount);
end;

initialization
  Stock := TStockList.Create;

finalization
  FreeAndNil(Stock);

end.
