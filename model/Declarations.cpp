// Declaration records: construction, order and the stream layout of each
// class (the checksum precedes the name in every record).
#include "model/Declarations.h"

#include "support/AsciiCase.h"
#include "support/Exceptions.h"
#include "support/StreamHelpers.h"

TidName::TidName(std::string name, int32_t startLine, int32_t endLine, int32_t crc)
    : Name(std::move(name)), Crc(crc), StartLine(startLine), EndLine(endLine) {}

int32_t TidName::CompareWith(std::string_view name, int32_t crc) const {
  const int result = ascii::Compare(Name, name);
  if (result == 0 && DistinguishByCrc())
    return static_cast<int32_t>(static_cast<uint32_t>(Crc) - static_cast<uint32_t>(crc));
  return result;
}

int32_t TidName::Compare(const TidName& a, const TidName& b) {
  return a.CompareWith(b.Name, b.Crc);
}

void TidName::LoadFromStream(std::istream& stream) {
  Crc = StreamReadInteger(stream);
  StreamReadString(stream, Name);
  StartLine = StreamReadInteger(stream);
  EndLine = StreamReadInteger(stream);
}

void TidName::SaveToStream(std::ostream& stream) const {
  StreamWriteInteger(stream, Crc);
  StreamWriteString(stream, Name);
  StreamWriteInteger(stream, StartLine);
  StreamWriteInteger(stream, EndLine);
}

void TidVar::LoadFromStream(std::istream& stream) {
  TidName::LoadFromStream(stream);
  ValueCrc = StreamReadInteger(stream);
  StreamReadString(stream, Text);
}

void TidVar::SaveToStream(std::ostream& stream) const {
  TidName::SaveToStream(stream);
  StreamWriteInteger(stream, ValueCrc);
  StreamWriteString(stream, Text);
}

void TidProc::LoadFromStream(std::istream& stream) {
  TidName::LoadFromStream(stream);
  StreamReadString(stream, Text);
  Impl.reset();
  if (StreamReadBoolean(stream)) {
    Impl = std::make_unique<TidName>("", -1, -1, 0);
    Impl->LoadFromStream(stream);
  }
}

void TidProc::SaveToStream(std::ostream& stream) const {
  TidName::SaveToStream(stream);
  StreamWriteString(stream, Text);
  StreamWriteBoolean(stream, Impl != nullptr);
  if (Impl) Impl->SaveToStream(stream);
}

void TidField::LoadFromStream(std::istream& stream) {
  TidName::LoadFromStream(stream);
  FieldCrc = StreamReadInteger(stream);
  StreamReadString(stream, Text);
}

void TidField::SaveToStream(std::ostream& stream) const {
  TidName::SaveToStream(stream);
  StreamWriteInteger(stream, FieldCrc);
  StreamWriteString(stream, Text);
}

void TidProp::LoadFromStream(std::istream& stream) {
  TidName::LoadFromStream(stream);
  StreamReadString(stream, Text);
}

void TidProp::SaveToStream(std::ostream& stream) const {
  TidName::SaveToStream(stream);
  StreamWriteString(stream, Text);
}

void TidType::LoadFromStream(std::istream& stream) {
  TidName::LoadFromStream(stream);
  StreamReadString(stream, Text);
}

void TidType::SaveToStream(std::ostream& stream) const {
  TidName::SaveToStream(stream);
  StreamWriteString(stream, Text);
}

void TidClass::LoadFromStream(std::istream& stream) {
  TidName::LoadFromStream(stream);
  StreamReadString(stream, Kind);
  StreamReadString(stream, Ancestors);
  LoadIdList(Fields, stream);
  LoadIdList(Properties, stream);
  LoadIdList(Methods, stream);
}

void TidClass::SaveToStream(std::ostream& stream) const {
  TidName::SaveToStream(stream);
  StreamWriteString(stream, Kind);
  StreamWriteString(stream, Ancestors);
  SaveIdList(Fields, stream);
  SaveIdList(Properties, stream);
  SaveIdList(Methods, stream);
}

template <class T>
void SaveIdList(const TAid<T>& list, std::ostream& stream) {
  StreamWriteInteger(stream, static_cast<int32_t>(list.size()));
  for (const auto& record : list) record->SaveToStream(stream);
}

template <class T>
void LoadIdList(TAid<T>& list, std::istream& stream) {
  const int32_t count = StreamReadInteger(stream);
  if (count < 0) throw EReadError("Stream read error: negative list count");
  list.clear();
  for (int32_t i = 0; i < count; ++i) list.push_back(TidName::CreateFromStream<T>(stream));
}

#define QUARNEL_ID_LIST(T)                                          \
  template void SaveIdList<T>(const TAid<T>&, std::ostream&);      \
  template void LoadIdList<T>(TAid<T>&, std::istream&);
QUARNEL_ID_LIST(TidName)
QUARNEL_ID_LIST(TidVar)
QUARNEL_ID_LIST(TidProc)
QUARNEL_ID_LIST(TidField)
QUARNEL_ID_LIST(TidProp)
QUARNEL_ID_LIST(TidType)
QUARNEL_ID_LIST(TidClass)
