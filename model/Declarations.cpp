// Declaration records: construction, order and the stream layout of each
// class (the checksum precedes the name in every record).
#include "model/Declarations.h"

#include "base/AsciiCase.h"
#include "base/Exceptions.h"
#include "support/StreamHelpers.h"

TidName::TidName(std::string name, int32_t startLine, int32_t endLine, TTokenChecksum crc)
    : Name(std::move(name)), Crc(crc), StartLine(startLine), EndLine(endLine) {}

// Names are ordered without regard to ASCII case. Equal names are then ordered by checksum when
// DistinguishByCrc() holds, so two records of one name are told apart.
int32_t TidName::CompareWith(std::string_view name, TTokenChecksum crc) const {
  // Names of a matching pair are mostly written alike: equal bytes need no
  // folding.
  const int result = Name == name ? 0 : ascii::Compare(Name, name);
  if (result == 0 && DistinguishByCrc()) return Crc < crc ? -1 : Crc > crc ? 1 : 0;
  return result;
}

int32_t TidName::Compare(const TidName& a, const TidName& b) {
  return a.CompareWith(b.Name, b.Crc);
}

void TidName::LoadFromStream(std::istream& stream) {
  TRecordStream io(stream);
  Transfer(io);
}

void TidName::SaveToStream(std::ostream& stream) const {
  TRecordStream io(stream);
  // Writing only reads the fields.
  const_cast<TidName*>(this)->Transfer(io);
}

// One function both reads and writes, so the order (checksum, name, start line, end line) is the
// same both ways. Each subclass's Transfer appends its own fields after these.
void TidName::Transfer(TRecordStream& io) {
  io.Checksum(Crc);
  io.String(Name);
  io.Integer(StartLine);
  io.Integer(EndLine);
}

void TidVar::Transfer(TRecordStream& io) {
  TidName::Transfer(io);
  io.Checksum(ValueCrc);
  io.String(Text);
}

void TidProc::Transfer(TRecordStream& io) {
  TidName::Transfer(io);
  io.String(Text);
  io.OptionalRecord(Impl);
}

void TidField::Transfer(TRecordStream& io) {
  TidName::Transfer(io);
  io.Integer(FieldCrc);
  io.String(Text);
}

void TidProp::Transfer(TRecordStream& io) {
  TidName::Transfer(io);
  io.String(Text);
}

void TidType::Transfer(TRecordStream& io) {
  TidName::Transfer(io);
  io.String(Text);
}

void TidClass::Transfer(TRecordStream& io) {
  TidName::Transfer(io);
  io.String(Kind);
  io.String(Ancestors);
  io.List(Fields);
  io.List(Properties);
  io.List(Methods);
}

void TRecordStream::Integer(int32_t& value) {
  if (in_)
    value = StreamReadInteger(*in_);
  else
    StreamWriteInteger(*out_, value);
}

// A token checksum takes eight bytes, low byte first: its low half, then its
// high half.
void TRecordStream::Checksum(TTokenChecksum& value) {
  // Reading joins the two halves: words 2 then 1 give 0x100000002. The halves pass through
  // uint32_t so that a negative low word does not fill the high bits.
  if (in_) {
    const auto low = static_cast<uint32_t>(StreamReadInteger(*in_));
    const auto high = static_cast<uint32_t>(StreamReadInteger(*in_));
    value = static_cast<TTokenChecksum>(uint64_t{high} << 32 | low);
    return;
  }
  const auto bits = static_cast<uint64_t>(value);
  StreamWriteInteger(*out_, static_cast<int32_t>(static_cast<uint32_t>(bits)));
  StreamWriteInteger(*out_, static_cast<int32_t>(static_cast<uint32_t>(bits >> 32)));
}

void TRecordStream::String(std::string& value) {
  if (in_)
    StreamReadString(*in_, value);
  else
    StreamWriteString(*out_, value);
}

void TRecordStream::OptionalRecord(std::unique_ptr<TidName>& record) {
  // A boolean tells whether a record follows.
  if (!in_) {
    StreamWriteBoolean(*out_, record != nullptr);
    if (record) record->Transfer(*this);
    return;
  }
  // The old record is dropped first, so a false flag leaves null. A present record is read as a
  // plain TidName, and Transfer overwrites its placeholder name and lines.
  record.reset();
  if (StreamReadBoolean(*in_)) {
    record = std::make_unique<TidName>("", -1, -1, 0);
    record->Transfer(*this);
  }
}

template <class T>
void SaveIdList(const TAid<T>& list, std::ostream& stream) {
  // A list is its count followed by each record's own stream layout.
  StreamWriteInteger(stream, static_cast<int32_t>(list.size()));
  for (const auto& record : list) record->SaveToStream(stream);
}

template <class T>
void LoadIdList(TAid<T>& list, std::istream& stream) {
  const int32_t count = StreamReadInteger(stream);
  // A negative count fails before the list is cleared, leaving the list as it was.
  if (count < 0) throw EReadError("Stream read error: negative list count");
  list.clear();
  for (int32_t i = 0; i < count; ++i) list.push_back(TidName::CreateFromStream<T>(stream));
}

// Both templates are defined only here, so each record class they serve is instantiated
// explicitly.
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
