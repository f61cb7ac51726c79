#pragma once
// The content security policy the application's pages are served with: its
// directives in order, each with its sources.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fw {

class ContentSecurityPolicy {
 public:
  // Adds the sources to `directive`, which joins the end of the policy when
  // it has none yet.
  ContentSecurityPolicy& allow(std::string_view directive, std::initializer_list<std::string_view> sources);

  // The header's text. The inline-script hashes of the stored pages join
  // script-src. A source or name that could end its directive or start
  // another (blanks, ";", ",", control characters) is left out.
  std::string header(std::span<const std::string_view> script_hashes = {}) const;

  const std::vector<std::pair<std::string, std::vector<std::string>>>& directives() const { return directives_; }

 private:
  std::vector<std::pair<std::string, std::vector<std::string>>> directives_;
};

}  // namespace fw
