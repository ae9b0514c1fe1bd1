// Splits a string at every occurrence of a separator and joins the pieces back.
#pragma once

#include <string>
#include <vector>

namespace lumora::model {

class TBrkApart {
 public:
  const std::string& BaseString() const { return FBaseString; }
  void SetBaseString(std::string s) { FBaseString = std::move(s); }
  const std::string& BreakString() const { return FBreakString; }
  void SetBreakString(std::string s) { FBreakString = std::move(s); }
  bool AllowEmptyString() const { return FAllowEmptyString; }
  void SetAllowEmptyString(bool b) { FAllowEmptyString = b; }
  const std::vector<std::string>& StringList() const { return FStringList; }
  void SetStringList(const std::vector<std::string>& list) { FStringList = list; }

  // Fills StringList from BaseString; an empty separator yields the whole string as one piece.
  void BreakApart();
  // Sets BaseString from StringList.
  void ReverseBreakApart();

  // Convenience for the common case: the non-empty pieces of `text` split at `separator`.
  static std::vector<std::string> Split(const std::string& text, const std::string& separator);

 private:
  std::string FBaseString;
  std::string FBreakString;
  bool FAllowEmptyString = false;
  std::vector<std::string> FStringList;
};

}  // namespace lumora::model
