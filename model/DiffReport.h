// The difference report: what was deleted, added or changed between the old
// and the new model of one source file, as lines of text grouped by kind.
#pragma once

#include <string>
#include <vector>

#include "model/PasSrc.h"

using TReportLines = std::vector<std::string>;

// Appends the report of Old against New; lines already in Report stay in
// front. Both models must be sorted (filled by TPasSrc::Parse).
void CompareSources(const TPasSrc& oldSrc, const TPasSrc& newSrc, TReportLines& report);

// The section routines, each appending its lines without a heading.
void CompareTypes(const TAid<TidType>& oldList, const TAid<TidType>& newList, TReportLines& out);
void CompareClasses(const TAid<TidClass>& oldList, const TAid<TidClass>& newList, TReportLines& out);
void CompareFields(const TAid<TidField>& oldList, const TAid<TidField>& newList, TReportLines& out);
void CompareMethods(const TAid<TidProc>& oldList, const TAid<TidProc>& newList, TReportLines& out);
void CompareProperties(const TAid<TidProp>& oldList, const TAid<TidProp>& newList, TReportLines& out);
void CompareRoutines(const TAid<TidProc>& oldList, const TAid<TidProc>& newList, TReportLines& out);
void CompareVars(const TAid<TidVar>& oldList, const TAid<TidVar>& newList, TReportLines& out);
void CompareConsts(const TAid<TidVar>& oldList, const TAid<TidVar>& newList, TReportLines& out);

// "(" + Ancestors + ")", or nothing when there are none.
std::string FormatAncestors(const std::string& ancestors);
