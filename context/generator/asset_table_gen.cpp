// asset-table-gen <input-dir> <output.cpp>
//
// Packs an exported web folder into the C++ source of an fw::AssetTable that
// defines op::embedded_assets(): every file Brotli-compressed (identical files
// share one stream) with its decompressed size, entries in perfect-hash slot order, plus the CSP hashes
// of the inline scripts of the HTML pages. The output is deterministic and the
// file is only rewritten when its content changes.
#include <brotli/encode.h>
#include <glib.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "framework/assets/perfect_hash.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& message) {
  std::cerr << "asset-table-gen: error: " << message << "\n";
  std::exit(1);
}

struct InputFile {
  std::string key;  // "/" + path under the folder
  fs::path path;
};

bool is_within(const fs::path& root, const fs::path& target) {
  auto r = root.begin(), t = target.begin();
  for (; r != root.end(); ++r, ++t) {
    if (t == target.end() || *r != *t) return false;
  }
  return true;
}

// Collects the regular files under `dir`. Symbolic links are followed while
// their target stays inside the folder (directory links only when they do not
// lead back into a directory being walked); links out of the folder are skipped.
void walk(const fs::path& root, const fs::path& dir, const std::string& prefix,
          std::vector<fs::path>& active, std::vector<InputFile>& out) {
  std::vector<fs::directory_entry> children;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    children.push_back(*it);
  }
  if (ec) fail("cannot read directory " + dir.string() + ": " + ec.message());
  std::sort(children.begin(), children.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });

  for (const fs::directory_entry& child : children) {
    const std::string name = child.path().filename().string();
    const std::string key = prefix + "/" + name;
    fs::path target = child.path();
    if (child.is_symlink(ec)) {
      target = fs::canonical(child.path(), ec);
      if (ec || !is_within(root, target)) {
        std::cerr << "asset-table-gen: warning: skipping " << key
                  << " (symbolic link out of the folder)\n";
        continue;
      }
    }
    const fs::file_status st = fs::status(target, ec);
    if (ec) fail("cannot stat " + child.path().string() + ": " + ec.message());
    if (fs::is_directory(st)) {
      const fs::path canon = fs::canonical(target, ec);
      if (ec) fail("cannot resolve " + target.string() + ": " + ec.message());
      if (std::find(active.begin(), active.end(), canon) != active.end()) {
        std::cerr << "asset-table-gen: warning: skipping " << key << " (directory link loop)\n";
        continue;
      }
      active.push_back(canon);
      walk(root, target, key, active, out);
      active.pop_back();
    } else if (fs::is_regular_file(st)) {
      out.push_back({key, target});
    } else {
      std::cerr << "asset-table-gen: warning: skipping " << key << " (not a regular file)\n";
    }
  }
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot open " + path.string());
  std::ostringstream buf;
  buf << in.rdbuf();
  if (in.bad()) fail("cannot read " + path.string());
  return std::move(buf).str();
}

std::string brotli_compress(const std::string& data) {
  size_t size = std::max<size_t>(BrotliEncoderMaxCompressedSize(data.size()), 64);
  std::string out(size, '\0');
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_MAX_WINDOW_BITS, BROTLI_MODE_GENERIC,
                             data.size(), reinterpret_cast<const uint8_t*>(data.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    fail("brotli compression failed");
  }
  out.resize(size);
  return out;
}

// --- inline scripts --------------------------------------------------------

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool starts_with_ci(std::string_view text, size_t at, std::string_view prefix) {
  if (text.size() - std::min(at, text.size()) < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (lower(text[at + i]) != prefix[i]) return false;
  }
  return true;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

size_t find_ci(std::string_view text, std::string_view needle, size_t from) {
  for (size_t i = from; i + needle.size() <= text.size(); ++i) {
    if (starts_with_ci(text, i, needle)) return i;
  }
  return std::string_view::npos;
}

// The text of every <script> element without a src attribute, in document
// order. Script content is raw text up to the next "</script".
std::vector<std::string_view> inline_scripts(std::string_view html) {
  std::vector<std::string_view> scripts;
  size_t i = 0;
  while ((i = html.find('<', i)) != std::string_view::npos) {
    if (html.compare(i, 4, "<!--") == 0) {
      const size_t end = html.find("-->", i + 4);
      if (end == std::string_view::npos) break;
      i = end + 3;
      continue;
    }
    if (!starts_with_ci(html, i, "<script") ||
        (i + 7 < html.size() && !is_space(html[i + 7]) && html[i + 7] != '>' && html[i + 7] != '/')) {
      ++i;
      continue;
    }
    // Attributes up to the closing '>', quotes respected.
    size_t p = i + 7;
    bool has_src = false;
    while (p < html.size() && html[p] != '>') {
      if (is_space(html[p]) || html[p] == '/') {
        ++p;
        continue;
      }
      const size_t name_start = p;
      while (p < html.size() && !is_space(html[p]) && html[p] != '=' && html[p] != '>' && html[p] != '/') ++p;
      std::string name(html.substr(name_start, p - name_start));
      for (char& c : name) c = lower(c);
      if (name == "src") has_src = true;
      while (p < html.size() && is_space(html[p])) ++p;
      if (p < html.size() && html[p] == '=') {
        ++p;
        while (p < html.size() && is_space(html[p])) ++p;
        if (p < html.size() && (html[p] == '"' || html[p] == '\'')) {
          const size_t close = html.find(html[p], p + 1);
          p = close == std::string_view::npos ? html.size() : close + 1;
        } else {
          while (p < html.size() && !is_space(html[p]) && html[p] != '>') ++p;
        }
      }
    }
    if (p >= html.size()) break;
    const size_t content_start = p + 1;
    size_t content_end = find_ci(html, "</script", content_start);
    if (content_end == std::string_view::npos) content_end = html.size();
    if (!has_src) scripts.push_back(html.substr(content_start, content_end - content_start));
    i = content_end;
  }
  return scripts;
}

// The CSP source of a script's text. The browser hashes the text as parsed,
// after the HTML parser has turned CR LF and lone CR into LF, so that is done
// here too.
std::string csp_sha256(std::string_view raw) {
  std::string text;
  text.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r') {
      text.push_back('\n');
      if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
    } else {
      text.push_back(raw[i]);
    }
  }
  GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(sum, reinterpret_cast<const guchar*>(text.data()), static_cast<gssize>(text.size()));
  guint8 digest[32];
  gsize len = sizeof digest;
  g_checksum_get_digest(sum, digest, &len);
  g_checksum_free(sum);
  gchar* b64 = g_base64_encode(digest, len);
  std::string out = "'sha256-" + std::string(b64) + "'";
  g_free(b64);
  return out;
}

bool is_html_key(const std::string& key) {
  auto ends_ci = [&](std::string_view suffix) {
    return key.size() >= suffix.size() && starts_with_ci(key, key.size() - suffix.size(), suffix);
  };
  return ends_ci(".html") || ends_ci(".htm");
}

// --- C++ emission -----------------------------------------------------------

// Bytes as the body of an ordinary string literal: printable ASCII stays,
// everything else becomes a three-digit octal escape (which can never absorb
// a following digit).
void append_escaped(std::string& out, std::string_view bytes) {
  static const char* const kDigits = "01234567";
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7f && c != '\\' && c != '"' && c != '?') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('\\');
      out.push_back(kDigits[(c >> 6) & 7]);
      out.push_back(kDigits[(c >> 3) & 7]);
      out.push_back(kDigits[c & 7]);
    }
  }
}

// A key as it may appear in a line comment: no newline, no backslash (a
// trailing one would splice the next line into the comment).
std::string comment_safe(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7f || c == '\\') c = '_';
  }
  return out;
}

std::string literal(std::string_view bytes) {
  std::string out = "\"";
  append_escaped(out, bytes);
  out += "\"";
  return out;
}

void write_if_changed(const fs::path& out_path, const std::string& content) {
  std::error_code ec;
  if (fs::exists(out_path, ec)) {
    std::ifstream in(out_path, std::ios::binary);
    std::ostringstream buf;
    buf << in.rdbuf();
    if (in && buf.str() == content) return;
  }
  if (out_path.has_parent_path()) fs::create_directories(out_path.parent_path(), ec);
  const fs::path tmp = out_path.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) fail("cannot write " + tmp.string());
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    if (!out) fail("cannot write " + tmp.string());
  }
  fs::rename(tmp, out_path, ec);
  if (ec) fail("cannot replace " + out_path.string() + ": " + ec.message());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: asset-table-gen <input-dir> <output.cpp>\n";
    return 2;
  }
  std::error_code ec;
  const fs::path input = argv[1];
  const fs::path output = argv[2];
  if (!fs::is_directory(input, ec)) {
    fail("input folder " + input.string() + " does not exist (build the web client first)");
  }
  const fs::path root = fs::canonical(input, ec);
  if (ec) fail("cannot resolve " + input.string() + ": " + ec.message());

  std::vector<InputFile> files;
  std::vector<fs::path> active{root};
  walk(root, root, "", active, files);
  if (files.empty()) fail("input folder " + input.string() + " is empty");
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
  if (!std::binary_search(files.begin(), files.end(), InputFile{"/index.html", {}},
                          [](const auto& a, const auto& b) { return a.key < b.key; })) {
    fail("input folder " + input.string() + " has no index.html");
  }

  // Contents, deduplicated: stream_of[i] is the stream of files[i].
  std::vector<std::string> contents;
  std::vector<size_t> stream_of(files.size());
  std::vector<std::vector<size_t>> users;  // files per stream
  std::unordered_map<std::string, size_t> by_content;
  for (size_t i = 0; i < files.size(); ++i) {
    std::string data = read_file(files[i].path);
    auto [it, inserted] = by_content.try_emplace(std::move(data), contents.size());
    if (inserted) {
      contents.push_back(it->first);
      users.emplace_back();
    }
    stream_of[i] = it->second;
    users[it->second].push_back(i);
  }
  by_content.clear();

  // Script hashes of the inline scripts of the pages, first seen first.
  std::vector<std::string> script_hashes;
  std::unordered_set<std::string> seen_hashes;
  for (size_t i = 0; i < files.size(); ++i) {
    if (!is_html_key(files[i].key)) continue;
    for (std::string_view script : inline_scripts(contents[stream_of[i]])) {
      std::string h = csp_sha256(script);
      if (seen_hashes.insert(h).second) script_hashes.push_back(std::move(h));
    }
  }

  // Compression at quality 11 is the slow part: one stream per worker.
  std::vector<std::string> compressed(contents.size());
  {
    std::atomic<size_t> next{0};
    const unsigned workers = std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(),
                                                             static_cast<unsigned>(contents.size())));
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w) {
      pool.emplace_back([&] {
        for (size_t s; (s = next.fetch_add(1)) < contents.size();) compressed[s] = brotli_compress(contents[s]);
      });
    }
    for (std::thread& t : pool) t.join();
  }

  std::vector<std::string> keys;
  keys.reserve(files.size());
  for (const InputFile& f : files) keys.push_back(f.key);
  fw::Result<fw::PerfectHash> phf = fw::build_perfect_hash(keys);
  if (!phf) fail(phf.error());

  size_t raw_total = 0, compressed_total = 0;
  for (size_t s = 0; s < contents.size(); ++s) {
    raw_total += contents[s].size();
    compressed_total += compressed[s].size();
  }

  std::string cpp;
  cpp.reserve(compressed_total * 3 + 64 * 1024);
  cpp += "// Generated by asset-table-gen. Do not edit.\n";
  cpp += "// " + std::to_string(files.size()) + " entries, " + std::to_string(contents.size()) +
         " distinct streams, " + std::to_string(raw_total) + " bytes, " +
         std::to_string(compressed_total) + " bytes compressed.\n";
  cpp += "#include <cstdint>\n#include <string_view>\n\n#include \"context/embedded_assets.h\"\n\n";
  // The streams have external linkage (in a namespace named after the output
  // file): GCC would otherwise copy every internal constant array into the
  // debug information as well, doubling the object file.
  std::string data_ns = "asset_data_";
  for (char c : output.stem().string()) data_ns += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  cpp += "namespace " + data_ns + " {\n\n";
  for (size_t s = 0; s < compressed.size(); ++s) {
    cpp += "// " + std::to_string(contents[s].size()) + " -> " + std::to_string(compressed[s].size()) +
           " bytes:";
    for (size_t u = 0; u < users[s].size() && u < 3; ++u) cpp += " " + comment_safe(files[users[s][u]].key);
    if (users[s].size() > 3) cpp += " and " + std::to_string(users[s].size() - 3) + " more";
    const std::string name = "kStream" + std::to_string(s);
    cpp += "\nextern const unsigned char " + name + "[];\nconst unsigned char " + name + "[] =\n";
    const std::string_view bytes = compressed[s];
    if (bytes.empty()) cpp += "    \"\"";
    for (size_t off = 0; off < bytes.size(); off += 120) {
      cpp += "    \"";
      append_escaped(cpp, bytes.substr(off, 120));
      cpp += off + 120 < bytes.size() ? "\"\n" : "\"";
    }
    cpp += ";\n\n";
  }

  cpp += "}  // namespace " + data_ns + "\n\nnamespace {\n\nusing namespace " + data_ns + ";\n\n";
  cpp += "constexpr fw::Displacement kDisplacements[] = {\n";
  for (const fw::Displacement& d : phf->displacements) {
    cpp += "    {" + std::to_string(d.d1) + "u, " + std::to_string(d.d2) + "u},\n";
  }
  cpp += "};\n\n";

  cpp += "// In perfect-hash slot order.\nconstexpr fw::AssetEntry kEntries[] = {\n";
  for (size_t slot = 0; slot < phf->slot_to_key.size(); ++slot) {
    const size_t f = phf->slot_to_key[slot];
    const std::string& key = files[f].key;
    const size_t s = stream_of[f];
    cpp += "    {std::string_view{" + literal(key) + ", " + std::to_string(key.size()) + "}, {kStream" +
           std::to_string(s) + ", " + std::to_string(compressed[s].size()) + "}, " +
           std::to_string(contents[s].size()) + "u},\n";
  }
  cpp += "};\n\n";

  if (!script_hashes.empty()) {
    cpp += "constexpr std::string_view kGlobalScriptHashes[] = {\n";
    for (const std::string& h : script_hashes) cpp += "    " + literal(h) + ",\n";
    cpp += "};\n\n";
  }

  char seed[32];
  std::snprintf(seed, sizeof seed, "0x%016llxull", static_cast<unsigned long long>(phf->seed));
  cpp += "constexpr fw::AssetTable kTable{\n";
  cpp += "    " + std::string(seed) + ",\n";
  cpp += "    kDisplacements,\n    kEntries,\n";
  cpp += script_hashes.empty() ? "    {},\n" : "    kGlobalScriptHashes,\n";
  cpp += "};\n\n}  // namespace\n\n";
  cpp += "const fw::AssetTable& op::embedded_assets() { return kTable; }\n";

  write_if_changed(output, cpp);
  std::cout << "asset-table-gen: " << files.size() << " entries, " << contents.size() << " streams, "
            << raw_total << " -> " << compressed_total << " bytes, " << script_hashes.size()
            << " script hashes\n";
  return 0;
}
