// iconv-based conversion between a code page and the UTF-16 of Qt's strings,
// through UTF-8.
#include "controls/TextCodec.h"

#include <QList>
#include <QStringDecoder>

#include <algorithm>
#include <cstdio>

#include "platform/CodePages.h"
#include "base/Exceptions.h"

namespace {

// Length of the UTF-8 sequence that starts with `lead`.
size_t Utf8SequenceLength(unsigned char lead) {
  // A lead below 0xC0 (ASCII or a stray continuation byte) counts as one byte, so a skip always
  // moves forward. For example, 0xE2 gives 3 and 0xF0 gives 4.
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

// Decodes UTF-8; false for bytes that are not UTF-8. A leading U+FEFF is a
// character like any other: dropping it would lose the bytes of every piece
// of text (a line, a run) that begins with it.
bool DecodeUtf8(std::string_view bytes, QString& text) {
  QStringDecoder decoder(QStringConverter::Utf8,
                         QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
  QString decoded = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  // On a decoding error the caller's string is left as it was; only a full decode replaces it.
  if (decoder.hasError()) return false;
  text = std::move(decoded);
  return true;
}

}  // namespace

// The converters of one codec, opened when first used.
class TTextCodec::TConverters {
 public:
  // The iconv converters are opened on first use, one per direction.
  explicit TConverters(std::string codePage) : codePage_(std::move(codePage)) {}
  TIconv& ToUtf8() { return Opened(toUtf8_, "UTF-8", codePage_.c_str()); }
  TIconv& FromUtf8() { return Opened(fromUtf8_, codePage_.c_str(), "UTF-8"); }

 private:
  // The first call opens the converter and later calls reuse it. Opening can fail, so callers
  // check Valid before converting.
  static TIconv& Opened(std::optional<TIconv>& converter, const char* to, const char* from) {
    if (!converter) converter.emplace(to, from);
    return *converter;
  }
  const std::string codePage_;
  std::optional<TIconv> toUtf8_;
  std::optional<TIconv> fromUtf8_;
};

// The kind is fixed here. Latin-1 and UTF-8 are converted by Qt alone and never open an iconv
// converter.
TTextCodec::TTextCodec(std::string codePage)
    : codePage_(std::move(codePage)),
      kind_(IsLatin1CodePage(codePage_) ? TKind::Latin1
            : IsUtf8CodePage(codePage_) ? TKind::Utf8
                                        : TKind::Other) {}
// A copy does not share the converters; it opens its own when first used, because an iconv handle
// keeps conversion state between calls.
TTextCodec::TTextCodec(const TTextCodec& other) : codePage_(other.codePage_), kind_(other.kind_) {}
TTextCodec& TTextCodec::operator=(const TTextCodec& other) {
  if (this != &other) {
    codePage_ = other.codePage_;
    kind_ = other.kind_;
    // The old code page's converters are dropped, so the new page opens converters of its own.
    converters_.reset();
  }
  return *this;
}
TTextCodec::~TTextCodec() = default;

// Converters is const but creates converters_ lazily.
TTextCodec::TConverters& TTextCodec::Converters() const {
  if (!converters_) converters_ = std::make_unique<TConverters>(codePage_);
  return *converters_;
}


TTextCodec TTextCodec::Ansi() { return TTextCodec(AnsiCodePageName()); }

TTextCodec TTextCodec::Latin1() { return TTextCodec(kLatin1CodePage); }

TTextCodec TTextCodec::For(std::string_view bytes) { return TTextCodec(CodePageOf(bytes)); }

bool TTextCodec::IsLatin1() const { return kind_ == TKind::Latin1; }

bool TTextCodec::TryDecode(std::string_view bytes, QString& text) const {
  // Latin-1 decoding cannot fail: every byte is one character.
  if (IsLatin1()) {
    text = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return true;
  }
  if (kind_ == TKind::Utf8) return DecodeUtf8(bytes, text);
  TIconv& toUtf8 = Converters().ToUtf8();
  if (!toUtf8.Valid()) return false;
  const char* in = bytes.data();
  size_t inLeft = bytes.size();
  std::string utf8;
  utf8.reserve(bytes.size());
  // Any stop other than Done fails the whole decode, and the caller's text stays unchanged.
  if (toUtf8.Convert(in, inLeft, &utf8) != TIconv::TStop::Done) return false;
  return DecodeUtf8(utf8, text);
}

QString TTextCodec::Decode(std::string_view bytes) const {
  QString text;
  // If the code page rejects the bytes, they are read as Latin-1, so Decode always yields one
  // character per byte rather than nothing.
  if (!TryDecode(bytes, text)) Latin1().TryDecode(bytes, text);
  return text;
}

std::string TTextCodec::Encode(const QString& text) const {
  if (IsLatin1()) {
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
  }
  const QByteArray utf8 = text.toUtf8();
  if (kind_ == TKind::Utf8) return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
  TIconv& fromUtf8 = Converters().FromUtf8();
  // Without a converter for the page, the text is written as Latin-1.
  if (!fromUtf8.Valid()) return Latin1().Encode(text);
  const char* in = utf8.constData();
  size_t inLeft = static_cast<size_t>(utf8.size());
  std::string out;
  out.reserve(inLeft);
  // Each Invalid stop replaces one UTF-8 sequence by '?' and resumes after it; min keeps the skip
  // inside the input. For example, "a€b" in a page without € becomes "a?b".
  while (fromUtf8.Convert(in, inLeft, &out) == TIconv::TStop::Invalid) {
    const size_t skip = std::min(inLeft, Utf8SequenceLength(static_cast<unsigned char>(*in)));
    out += '?';
    in += skip;
    inLeft -= skip;
  }
  return out;
}

std::optional<qsizetype> TTextCodec::TryEncode(const QString& text, std::string& bytes) const {
  // Half of a surrogate pair is no character: no code page holds it, and
  // converted it would come out as another (U+FFFD) the user never typed.
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ++i;
    else if (c.isSurrogate()) return i;
  }
  const bool latin1 = IsLatin1();
  // Latin-1 fails at the first unit above 0xFF. For "é€", é is 0xE9 and passes, and € (0x20AC)
  // fails at index 1.
  if (latin1 || kind_ == TKind::Utf8) {
    if (latin1)
      for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i].unicode() > 0xFF) return i;
    bytes = Encode(text);
    return std::nullopt;
  }
  TIconv& fromUtf8 = Converters().FromUtf8();
  // This falls back to Latin-1, matching what Encode does when the converter is missing.
  if (!fromUtf8.Valid()) return Latin1().TryEncode(text, bytes);
  const QByteArray utf8 = text.toUtf8();
  const char* in = utf8.constData();
  size_t inLeft = static_cast<size_t>(utf8.size());
  bytes.clear();
  if (fromUtf8.Convert(in, inLeft, &bytes) == TIconv::TStop::Done) return std::nullopt;
  // `in` stops at the first UTF-8 byte that failed. Decoding the bytes before it and taking the
  // size turns that byte offset into a UTF-16 index. For example, "a€" with € failing gives a
  // prefix of "a", so the index is 1.
  return QString::fromUtf8(utf8.constData(), in - utf8.constData()).size();
}

// The bytes are returned only when the whole line encodes; otherwise it throws, and no partial
// bytes are returned.
std::string TTextCodec::EncodeForSave(const QString& line, int lineIndex, const std::string& fileName) const {
  std::string bytes;
  const std::optional<qsizetype> bad = TryEncode(line, bytes);
  if (!bad) return bytes;
  const QChar unit = line[*bad];
  // The first unit of a whole pair is a character the page lacks, not a
  // broken one.
  const bool pair = unit.isHighSurrogate() && *bad + 1 < line.size() && line[*bad + 1].isLowSurrogate();
  // A lone surrogate gets its own message, since no choice of code page would help.
  if (unit.isSurrogate() && !pair) {
    char code[16];
    // %04X pads to four digits at least, and the buffer holds longer values.
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(unit.unicode()));
    throw EConvertError("Cannot save " + fileName + ": line " + std::to_string(lineIndex + 1) +
                        " holds a broken character, half of a UTF-16 surrogate pair (" + code +
                        "), as an invalid sequence read from a file or pasted gives it; no code page can hold it. "
                        "Nothing was written. Remove the character.");
  }
  // toUcs4 on the rest of the line joins a surrogate pair into its code point, so the message
  // names the whole character, not its first unit.
  const char32_t c = QStringView(line).mid(*bad).toUcs4().value(0);
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  throw EConvertError("Cannot save " + fileName + ": line " + std::to_string(lineIndex + 1) +
                      " holds the character \"" + QString::fromUcs4(&c, 1).toStdString() + "\" (" + code +
                      "), which the code page " + codePage_ +
                      " cannot hold. Nothing was written. Remove the character, or choose a code page that "
                      "holds it with the QUARNEL_CODEPAGE setting.");
}
