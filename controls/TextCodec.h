// Turns a source file's 8-bit text into the characters a pane shows and
// back: in the ANSI code page of the sources, or in Latin-1, which keeps
// every byte, when the bytes are not valid in that code page.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TTextCodec {
 public:
  // The ANSI code page of the sources (AnsiCodePageName).
  static TTextCodec Ansi();
  static TTextCodec Latin1();
  // The ANSI code page when `bytes` are valid in it, else Latin-1
  // (CodePageOf).
  static TTextCodec For(std::string_view bytes);

  explicit TTextCodec(std::string codePage);
  // A copy has the code page only: the converters a codec opens are its own,
  // so that copies may work on threads of their own.
  TTextCodec(const TTextCodec& other);
  TTextCodec& operator=(const TTextCodec& other);
  ~TTextCodec();

  const std::string& CodePage() const { return codePage_; }
  bool IsLatin1() const;
  bool IsUtf8() const { return kind_ == TKind::Utf8; }

  // False when `bytes` are not valid in this code page (or it is unknown).
  bool TryDecode(std::string_view bytes, QString& text) const;
  // Decodes, falling back to Latin-1 for bytes this code page rejects.
  QString Decode(std::string_view bytes) const;
  // Encodes; a character the code page lacks is written as "?".
  std::string Encode(const QString& text) const;
  // Encodes into Bytes and returns nothing, or returns the index of the
  // first character the code page cannot hold (Bytes then undefined): a
  // save refuses rather than write a "?" the user never typed.
  std::optional<qsizetype> TryEncode(const QString& text, std::string& bytes) const;
  // TryEncode for line LineIndex (0-based) of a file being saved; raises
  // EConvertError naming the file, the line, the character and the
  // QUARNEL_CODEPAGE setting.
  std::string EncodeForSave(const QString& line, int lineIndex, const std::string& fileName) const;

 private:
  class TConverters;
  TConverters& Converters() const;

  enum class TKind : uint8_t { Latin1, Utf8, Other };

  std::string codePage_;
  TKind kind_;
  mutable std::unique_ptr<TConverters> converters_;
};

