// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/http/error_answer.h"

#include <boost/beast/http/status.hpp>
#include <nlohmann/json.hpp>
#include <ostream>  // Boost's string_view streams without including it

#include "web/http/html_escape.h"

namespace lumora::web {

// For a number Beast does not know, the reason is "<unknown-status>", which is why HtmlErrorPage
// escapes the line before using it as markup.
std::string StatusLine(int status) {
  const auto reason =
      boost::beast::http::obsolete_reason(static_cast<boost::beast::http::status>(status));
  return std::to_string(status) + " " + std::string(reason.data(), reason.size());
}

// `html` goes into the page unescaped, so callers must escape any variable text in it first.
HttpResponse HtmlErrorPage(int status, const std::string& html) {
  const std::string title = EscapeHtml(StatusLine(status));
  HttpResponse response;
  response.Status = status;
  response.Body =
      "<!DOCTYPE html>\r\n<html lang=\"en\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
      "<title>" +
      title +
      "</title>\r\n</head>\r\n"
      "<body style=\"font-family:sans-serif\">\r\n<h1>" +
      title + "</h1>\r\n<p>" + html + "</p>\r\n</body>\r\n</html>\r\n";
  return response;
}

HttpResponse JsonError(int status, const std::string& message) {
  HttpResponse response;
  response.Status = status;
  response.ContentType = "application/json";
  // With the replace handler, bytes that are not valid UTF-8 become the replacement character; the
  // default handler would throw while the error is being answered.
  response.Body = nlohmann::json{{"error", message}}.dump(
                      2, ' ', false, nlohmann::json::error_handler_t::replace) +
                  "\n";
  return response;
}

HttpResponse ErrorAnswer(int status, const std::string& html, bool json) {
  return json ? JsonError(status, PlainText(html)) : HtmlErrorPage(status, html);
}

// One pass from left to right, so decoded text is not decoded again: "&amp;lt;" becomes "&lt;",
// not "<".
std::string PlainText(const std::string& html) {
  std::string text;
  text.reserve(html.size());
  for (size_t i = 0; i < html.size(); ++i) {
    if (html[i] == '<') {
      const size_t end = html.find('>', i);
      // A tag that is never closed drops the rest of the text.
      if (end == std::string::npos) break;
      i = end;
      continue;
    }
    if (html[i] == '&') {
      static const std::pair<const char*, char> kEntities[] = {
          {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
      bool decoded = false;
      for (const auto& [entity, c] : kEntities) {
        if (html.compare(i, std::char_traits<char>::length(entity), entity) == 0) {
          text += c;
          // One less than the entity's length, because the loop adds one: for "&lt;" `i` moves by
          // 3 and then by 1.
          i += std::char_traits<char>::length(entity) - 1;
          decoded = true;
          break;
        }
      }
      if (decoded) continue;
    }
    // An "&" that starts none of the listed entities also arrives here and is kept.
    text += html[i];
  }
  return text;
}

}  // namespace lumora::web
