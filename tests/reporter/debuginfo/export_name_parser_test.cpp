// Export names split into unit, class and procedure; C++ names demangled and split.
#include "reporter/debuginfo/export_name_parser.h"

#include <gtest/gtest.h>

#include "reporter/debuginfo/cpp_symbol_name.h"

namespace zentralog {
namespace {

TEST(ParseExportName, DecoratedDottedMangledAndPlainNames) {
  struct Case {
    const char* name;
    TDetailLevel detail;
    const char* unit;
    const char* className;
    const char* procedure;
  };
  // The cases cover several kinds of name. Dotted names split into unit, class and procedure, and
  // the unit gets ".pas". A four-part dotted name, an @-name without a "$" suffix, and names with
  // the "@$xp$" or "?" prefix get only module detail.
  const Case cases[] = {
      {"Unit1.DoWork", dlUnit, "Unit1.pas", "", "DoWork"},
      {"Unit1.TWorker.Run", dlUnit, "Unit1.pas", "TWorker", "Run"},
      {"Unit1.TWorker.Run@8", dlUnit, "Unit1.pas", "TWorker", "Run"},
      {"a.b.c.d", dlModule, "", "", ""},
      {"@Unit1@TWorker@Run$qqrv", dlUnit, "Unit1.pas", "TWorker", "Run"},
      {"@Unit1@@Finalize$qqrv", dlUnit, "Unit1.pas", "", "_Finalize"},
      {"@Unit1@DoWork@$qqrv", dlUnit, "Unit1.pas", "", "DoWork"},
      {"@Unit1@TWorker@Run", dlModule, "", "", ""},
      {"@$xp$Unit1", dlModule, "", "", ""},
      {"?Hidden", dlModule, "", "", ""},
      {"memcpy", dlProcedure, "", "", "memcpy"},
      {"@memcpy$qv", dlProcedure, "", "", "memcpy"},
      {"main.cold", dlProcedure, "", "", "main"},
      {"helper.part.0", dlProcedure, "", "", "helper"},
      {"_ZN9zentralog13LocateAddressEv", dlProcedure, "", "zentralog", "LocateAddress"},
      {"_ZNK2ns6Widget5paintEi", dlProcedure, "", "ns::Widget", "paint"},
      {"_ZN2ns6Widget5paintEv.cold", dlProcedure, "", "ns::Widget", "paint"},
      {"_Z4freev", dlProcedure, "", "", "free"},
      {"_Z_not_mangled", dlProcedure, "", "", "_Z_not_mangled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ExportNameParts parts = parseExportName(c.name);
    EXPECT_EQ(parts.detail, c.detail);
    EXPECT_EQ(parts.unitName, c.unit);
    EXPECT_EQ(parts.className, c.className);
    EXPECT_EQ(parts.procedureName, c.procedure);
  }
}

TEST(SplitQualifiedName, ScopeAndFunctionOfDemangledNames) {
  struct Case {
    const char* demangled;
    const char* scope;
    const char* function;
  };
  // The scope is the text before the last "::" that is outside template arguments, parentheses and
  // braces. A leading return type, the parameter list and " [clone .cold]" are dropped, and
  // operator names keep their symbols.
  const Case cases[] = {
      {"ns::Class::method(int) const", "ns::Class", "method"},
      {"free_function(char const*)", "", "free_function"},
      {"void ns::apply<int>(int&&)", "ns", "apply<int>"},
      {"(anonymous namespace)::helper(int)", "(anonymous namespace)", "helper"},
      {"ns::C::operator<(ns::C const&) const", "ns::C", "operator<"},
      {"ns::C::operator()() const", "ns::C", "operator()"},
      {"ns::C::operator<<=(int)", "ns::C", "operator<<="},
      {"std::vector<int, std::allocator<int> >::push_back(int const&)",
       "std::vector<int, std::allocator<int> >", "push_back"},
      {"ns::f(int) [clone .cold]", "ns", "f"},
      {"ns::g()::{lambda(int)#1}::operator()(int) const", "ns::g()::{lambda(int)#1}", "operator()"},
      {"main", "", "main"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.demangled);
    const QualifiedName name = splitQualifiedName(c.demangled);
    EXPECT_EQ(name.scope, c.scope);
    EXPECT_EQ(name.function, c.function);
  }
}

}  // namespace
}  // namespace zentralog
