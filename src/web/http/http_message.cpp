#include "web/http/http_message.h"

#include <boost/beast/http/status.hpp>
#include <cctype>
#include <ostream>  // Boost's string_view streams without including it

#include "model/text.h"

namespace lumora::web {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string ReasonPhrase(int status) {
  const auto reason =
      boost::beast::http::obsolete_reason(static_cast<boost::beast::http::status>(status));
  const std::string text(reason.data(), reason.size());
  return text == "<unknown-status>" ? std::string("Unknown") : text;
}

bool HasHeader(const HttpResponse& response, std::string_view name) {
  for (const auto& header : response.Headers)
    if (model::ToLowerAscii(header.first) == model::ToLowerAscii(std::string(name))) return true;
  return false;
}

}  // namespace

std::string DecodePath(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '%' && i + 2 < path.size()) {
      const int high = HexValue(path[i + 1]);
      const int low = HexValue(path[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += path[i];
  }
  return out;
}

bool IsChunkedOnly(std::string_view transferEncoding) {
  return model::ToLowerAscii(std::string(Trimmed(transferEncoding))) == "chunked";
}

bool IsContinueExpectation(std::string_view expect) {
  return model::ToLowerAscii(std::string(Trimmed(expect))) == "100-continue";
}

HttpResponse Refusal(int status) {
  HttpResponse response;
  response.Status = status;
  response.ContentType = "text/plain; charset=utf-8";
  response.Body = std::to_string(status) + " " + ReasonPhrase(status) + "\n";
  return response;
}

std::string SerializeAnswer(const HttpResponse& response, const AnswerFraming& framing) {
  std::string out = SerializeHead(response, framing);
  if (!framing.head) out += response.Body;
  return out;
}

std::string SerializeHead(const HttpResponse& response, const AnswerFraming& framing) {
  std::string out;
  out.reserve(256);
  out += "HTTP/1.1 ";
  out += std::to_string(response.Status);
  out += ' ';
  out += ReasonPhrase(response.Status);
  out += "\r\n";
  if (!response.ContentType.empty()) out += "Content-Type: " + response.ContentType + "\r\n";
  out += "Content-Length: " + std::to_string(response.Body.size()) + "\r\n";
  for (const auto& [name, value] : response.Headers) out += name + ": " + value + "\r\n";
  out += "X-Frame-Options: DENY\r\n";
  out += "Content-Security-Policy: frame-ancestors 'none'\r\n";
  if (!HasHeader(response, "Cache-Control")) out += "Cache-Control: no-store\r\n";
  if (response.Status == 503 && framing.retryAfterSeconds > 0)
    out += "Retry-After: " + std::to_string(framing.retryAfterSeconds) + "\r\n";
  if (!framing.keepAlive)
    out += "Connection: close\r\n";
  else if (framing.http10)
    out += "Connection: keep-alive\r\n";
  out += "\r\n";
  return out;
}

}  // namespace lumora::web
