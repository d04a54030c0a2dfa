// What the parser hands over as it recognises declarations. The declaration
// model implements it, so the parser knows nothing else of the model (as a
// compiler's parser reports to its semantic actions). Nothing is handed over
// while a trial is open.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "parser/TokenChecksum.h"

// A list of names, as the parser hands over those of one declaration: views
// into the parsed text, valid while the call lasts. A declaration may list
// millions of names; a copy of each would cost more than the text itself.
using TStrA = std::vector<std::string_view>;

// A class, object or interface type the sink recorded; its members are added
// to it. Only the sink knows what stands behind it.
class TRecordedClass {
 protected:
  ~TRecordedClass() = default;
};

// The statement parts of a unit or program.
enum class TStatementPart { Initialization, Finalization };

class TDeclarationSink {
 public:
  // The module's name, and the checksum of all its tokens.
  virtual void SetModuleName(std::string_view name) = 0;
  virtual void SetModuleCrc(TTokenChecksum crc) = 0;

  virtual void AddType(std::string_view name, std::string_view text, TTokenChecksum crc,
                       int32_t startLine, int32_t endLine) = 0;
  virtual TRecordedClass* AddClass(std::string_view kind, std::string_view name,
                                   std::string_view ancestors, int32_t startLine) = 0;
  // The line of the class type's last token, once its members are read.
  virtual void EndClass(TRecordedClass* cls, int32_t endLine) = 0;
  virtual void AddFields(TRecordedClass* cls, const TStrA& names,
                         std::string_view visibility, std::string_view text, TTokenChecksum crc,
                         int32_t startLine, int32_t endLine) = 0;
  virtual void AddMethod(TRecordedClass* cls, std::string_view visibility, std::string_view name,
                         std::string_view text, TTokenChecksum crc, int32_t startLine, int32_t endLine) = 0;
  virtual void AddProperty(TRecordedClass* cls, std::string_view visibility, std::string_view name,
                           std::string_view text, TTokenChecksum crc, int32_t startLine, int32_t endLine) = 0;
  virtual void AddRoutine(std::string_view name, std::string_view text, TTokenChecksum crc,
                          int32_t startLine, int32_t endLine) = 0;
  virtual void AddImplementation(std::string_view name, bool isQualified, std::string_view text,
                                 TTokenChecksum headCrc, TTokenChecksum bodyCrc, int32_t startLine,
                                 int32_t headEndLine, int32_t bodyEndLine) = 0;
  virtual void AddConst(std::string_view name, std::string_view text, TTokenChecksum crc,
                        TTokenChecksum valueCrc, int32_t startLine, int32_t endLine) = 0;
  virtual void AddVars(const TStrA& names, std::string_view text, TTokenChecksum crc,
                       TTokenChecksum valueCrc, int32_t startLine, int32_t endLine) = 0;
  // A statement part: its lines and the checksum of its statements.
  virtual void SetStatementPart(TStatementPart part, int32_t startLine, int32_t endLine,
                                TTokenChecksum crc) = 0;

  // A syntax error that the parse counted (parser/ParserErrors.h numbers
  // it), with the kind and the text of the token found where another was
  // wanted. A sink that keeps no account of errors ignores them.
  virtual void SyntaxError(int32_t /*errNo*/, int32_t /*line*/, int32_t /*column*/, int32_t /*foundKind*/,
                           std::string_view /*foundText*/) {}
  // The productions gave up after a syntax error and left the text from
  // Line on unread: nothing there is handed over.
  virtual void ParseStopped(int32_t /*line*/) {}
  // The productions reached a NUL or Ctrl-Z byte (Byte) on Line that ends
  // the text for the scanner before its end: nothing after it is handed
  // over, and its tokens count only in the module's checksum.
  virtual void TextEndedEarly(int32_t /*line*/, char /*byte*/) {}

 protected:
  ~TDeclarationSink() = default;
};
