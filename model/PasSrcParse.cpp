// The model's parse operation: runs one parser over a text into this model.
#include "model/PasSrc.h"
#include "parser/DelphiParser.h"

void TPasSrc::Parse(const char* buffer, int32_t length, const std::vector<std::string>* defines) {
  TDelphiParser parser;
  parser.Sink = this;
  if (defines) parser.Defines = *defines;
  parser.Parse(buffer, length);
  Sort();
}
