// SPDX-License-Identifier: GPL-3.0-or-later
// An answer that refuses a request, in the form its client reads: a small, well-formed HTML page
// for a browser, or the JSON API's {"error": "..."} for the paths of the API.
#pragma once

#include <string>

#include "web/http/http_exchange.h"

namespace lumora::web {

// `html` is the explanation as markup: fixed tags and escaped text only.
HttpResponse HtmlErrorPage(int status, const std::string& html);
HttpResponse JsonError(int status, const std::string& message);
// JsonError with `html` as plain text when `json`, else HtmlErrorPage.
HttpResponse ErrorAnswer(int status, const std::string& html, bool json);

// The text of markup made of fixed tags and escaped text: the tags left out, the entities of
// EscapeHtml turned back.
std::string PlainText(const std::string& html);

// "403 Forbidden".
std::string StatusLine(int status);

}  // namespace lumora::web
