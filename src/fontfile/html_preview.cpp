/*
 * Builds a single HTML page that shows a font in use, with the WOFF data embedded as base64 so
 * that the page needs no other file. The caller supplies the font bytes and a Content with the
 * name, sample text and axes; the page is put together as one string and returned as bytes. Text
 * from the document is escaped for the place it lands in: element content, attribute or CSS
 * string. For a variable font, sliders drive a small script that restyles every sample.
 */
#include "fontfile/html_preview.h"

#include <cmath>
#include <cstdint>

#include "model/pixel_font_document.h"
#include "platform/numbers.h"

namespace kadrill::HtmlPreview {

namespace {

// A double-quoted attribute value: the element-content escapes and the quotation mark, so that
// no text can end the attribute early.
std::string escapeAttribute(std::string_view text) {
  // The quotation mark is replaced after escapeText has run; the other way round, the ampersand of
  // &quot; would be escaped again.
  std::string out;
  for (char c : escapeText(text)) {
    if (c == '"')
      out += "&quot;";
    else
      out += c;
  }
  return out;
}

// The inside of a single-quoted CSS string in a style element. Letters, digits and spaces stand
// as they are; every other ASCII character becomes a hex escape, so no tag can close the string,
// the rule or the style element. Characters beyond ASCII are harmless there and stay.
std::string escapeCssString(std::string_view text) {
  // An apostrophe becomes \27 followed by a space. CSS takes that space as the end of the escape;
  // without it, a following letter such as "b" would be read as another hex digit.
  std::string out;
  for (char c : text) {
    // Where char is signed, bytes of UTF-8 sequences are negative, so the comparison with 0x80
    // needs the unsigned value.
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || byte == ' ';
    if (plain || byte >= 0x80)
      out += c;
    else if (byte == 0)
      out += "\\fffd ";  // CSS reads an escaped NUL as the replacement character anyway
    else
      out += Numbers::format("\\%x ", static_cast<unsigned>(byte));
  }
  return out;
}

// An axis value as a whole number, truncated toward zero; a value that is not a number counts as
// 0 and one beyond the 64-bit range as the nearest end of it.
std::string wholeNumber(double value) {
  // NaN compares false with both limits below and would reach the integer cast, which is undefined
  // for it. Otherwise 9.9 gives 9 and -9.9 gives -9.
  if (std::isnan(value)) return "0";
  std::int64_t whole;
  if (value >= 9223372036854775807.0)
    whole = INT64_MAX;
  else if (value <= -9223372036854775808.0)
    whole = INT64_MIN;
  else
    whole = static_cast<std::int64_t>(std::trunc(value));
  return Numbers::format("%lld", static_cast<long long>(whole));
}

// The map starts with the value of every slider, because font-variation-settings replaces the
// whole list: writing only the moved axis would reset the others. The script relies on the markup
// from page: data-axis on each input, a span right after it, and class pt on the samples.
constexpr std::string_view script =
    "  <script>\n"
    "const axes = new Map();\n"
    "document.querySelectorAll('.axes input').forEach(function (input) { axes.set(input.dataset.axis, input.value); });\n"
    "function upd(el) {\n"
    "  axes.set(el.dataset.axis, el.value);\n"
    "  el.nextElementSibling.textContent = el.value;\n"
    "  const settings = Array.from(axes, function (entry) {\n"
    "    return \"'\" + entry[0].replace(/[\\\\']/g, '\\\\$&') + \"' \" + entry[1];\n"
    "  }).join(', ');\n"
    "  document.querySelectorAll('.pt').forEach(function (sample) { sample.style.fontVariationSettings = settings; });\n"
    "}\n"
    "  </script>\n";

}  // namespace

// Reduces the standard sample to what the document can draw.
std::string sampleText(const PixelFontDocument& document) { return document.drawableText(baseSample); }

// For element content only: quotation marks pass through, so attribute values need
// escapeAttribute.
std::string escapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The axes are used only when content.variable is set. They then appear twice, as the initial
// style and as sliders, both from the same defaults, so the first view agrees with the slider
// positions.
Bytes page(const Bytes& woff, const Content& content) {
  // The name goes only into the title and the heading. The style sheet always calls the font "PT",
  // so no family name has to be escaped for CSS or can match an installed font.
  const std::string family = escapeText(content.familyName.empty() ? std::string(defaultFamilyName) : content.familyName);
  const std::string sample = escapeText(content.sample);
  const std::string fontData = Codec::base64Encode(woff.data(), woff.size());

  std::string html;
  // Only an estimate to avoid repeated copying while the page grows; the string still extends
  // itself if the text is longer.
  html.reserve(2600 + fontData.size() + 8 * sample.size() + 200 * content.axes.size());

  html += "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">\n";
  html += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  html += "<title>" + family + " \u2014 Preview</title>\n";

  html += "<style>\n";
  html += "  @font-face { font-family:\"PT\"; src:url(\"data:font/woff;base64," + fontData + "\") format(\"woff\"); }\n";
  html += "  :root { color-scheme: light dark; }\n";
  html += "  body { margin:0; padding:6vw; font-family:-apple-system,system-ui,sans-serif;\n";
  html += "         background:#faf9f7; color:#16161d; }\n";
  html += "  @media (prefers-color-scheme:dark) { body { background:#0e0e13; color:#ececf3; } }\n";
  html += "  h1 { font:600 14px/1.4 -apple-system,system-ui,sans-serif; letter-spacing:.14em;\n";
  html += "       text-transform:uppercase; color:#8a8794; margin:0 0 1.5rem; }\n";
  html += "  .pt { font-family:\"PT\";";
  if (content.variable) {
    html += " font-variation-settings: ";
    for (std::size_t i = 0; i < content.axes.size(); ++i) {
      const Axis& axis = content.axes[i];
      if (i > 0) html += ", ";
      // The tag sits in a single-quoted CSS string here but in an attribute further down, hence
      // the two different escapes.
      html += "'" + escapeCssString(axis.tag) + "' " + wholeNumber(axis.defaultValue);
    }
    html += ";";
  }
  html += " }\n";
  html += "  .hero { font-size:clamp(2rem,9vw,5rem); margin:0 0 .4em; outline:none; }\n";
  html += "  .row { border-top:1px solid #8883; padding:.5em 0; }\n";
  html += "  .set { word-break:break-all; line-height:1.5; }\n";
  html += "  .axes { display:flex; flex-wrap:wrap; gap:1rem 2rem; margin:0 0 2rem;\n";
  html += "          padding:1rem 1.25rem; border:1px solid #8884; border-radius:12px; }\n";
  html += "  .axes label { display:flex; align-items:center; gap:.5rem; font:600 12px/1 -apple-system,system-ui,sans-serif;\n";
  html += "                letter-spacing:.08em; text-transform:uppercase; color:#8a8794; }\n";
  html += "  .axes input { width:160px; }\n";
  html += "  .axes span { min-width:2.5em; font-variant-numeric:tabular-nums; }\n";
  html += "</style></head>\n";

  html += "<body>\n";
  html += "  <h1>" + family + "</h1>\n";
  html += "  ";
  if (content.variable) {
    html += "<div class=\"axes\">";
    for (const Axis& axis : content.axes) {
      const std::string defaultText = wholeNumber(axis.defaultValue);
      // The span must stay directly after the input, since upd writes the current value into the
      // next sibling element.
      html += "    <label>" + escapeText(axis.tag) + " <input type=\"range\" min=\"" + wholeNumber(axis.min) + "\" max=\"" +
              wholeNumber(axis.max) + "\" value=\"" + defaultText + "\" step=\"1\" data-axis=\"" + escapeAttribute(axis.tag) +
              "\" oninput=\"upd(this)\"><span>" + defaultText + "</span></label>";
    }
    html += "</div>";
  }
  html += "\n";
  html += "  <div class=\"pt hero\" contenteditable=\"true\" spellcheck=\"false\">" + sample + "</div>\n";
  for (const char* size : {"40", "28", "20"}) {
    html += "  <div class=\"row pt\" style=\"font-size:" + std::string(size) + "px\">" + sample + "</div>\n";
  }
  // These sets are fixed and not reduced to the drawn characters, unlike the text from sampleText.
  for (const char* set :
       {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz", "0123456789 \u00c4\u00d6\u00dc\u00e4\u00f6\u00fc\u00df .,:;!?()"}) {
    html += "  <div class=\"row pt set\" style=\"font-size:34px\">" + escapeText(set) + "</div>\n";
  }
  // Placed after the sliders because it reads them as soon as it runs; in the head it would find
  // none. Without axes it simply collects nothing.
  html += script;
  html += "</body></html>\n";

  return Bytes(html.begin(), html.end());
}

}  // namespace kadrill::HtmlPreview
