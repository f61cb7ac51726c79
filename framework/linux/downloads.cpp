#include "framework/linux/downloads.h"

#include <glib.h>

#include <set>
#include <string>

#include "framework/download_name.h"
#include "framework/linux/web_context.h"
#include "framework/navigation_policy.h"

namespace fw::linux {

namespace {

// Paths chosen for downloads still being written: WebKit creates the file only
// after the name is decided, so two saves of one name at once would otherwise
// both pick it, and the second would fail to be written.
std::set<std::string>& names_in_flight() {
  static std::set<std::string> names;
  return names;
}

std::string download_folder() {
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  // The desktop names it whether or not it is there (the member may have deleted it), and
  // nothing is written into a folder that is missing.
  if (folder && g_mkdir_with_parents(folder, 0700) == 0) return folder;
  return g_get_home_dir();
}

void forget_path(WebKitDownload* download) {
  auto* path = static_cast<std::string*>(g_object_get_data(G_OBJECT(download), "fw-download-path"));
  if (path) names_in_flight().erase(*path);
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  const std::string folder = download_folder();
  const std::string name = free_download_name(suggested ? suggested : "", [&folder](const std::string& candidate) {
    g_autofree char* path = g_build_filename(folder.c_str(), candidate.c_str(), nullptr);
    return names_in_flight().contains(path) || g_file_test(path, G_FILE_TEST_EXISTS);
  });
  if (name.empty()) {
    webkit_download_cancel(download);
    return TRUE;
  }
  g_autofree char* path = g_build_filename(folder.c_str(), name.c_str(), nullptr);
  names_in_flight().insert(path);
  g_object_set_data_full(G_OBJECT(download), "fw-download-path", new std::string(path),
                         [](gpointer data) { delete static_cast<std::string*>(data); });
  g_signal_connect(download, "finished", G_CALLBACK(+[](WebKitDownload* d, gpointer) { forget_path(d); }), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload* d, GError*, gpointer) { forget_path(d); }), nullptr);
  // Should the file appear meanwhile anyway, the download fails rather than replace it.
  webkit_download_set_allow_overwrite(download, FALSE);
  g_autofree char* uri = g_filename_to_uri(path, nullptr, nullptr);
  webkit_download_set_destination(download, uri ? uri : path);
  return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  WebKitURIRequest* request = webkit_download_get_request(download);
  if (!is_own_download(request ? webkit_uri_request_get_uri(request) : nullptr)) {
    webkit_download_cancel(download);
    return;
  }
  g_signal_connect(download, "decide-destination", G_CALLBACK(&on_decide_destination), nullptr);
}

}  // namespace

// The own pages hand the member a file through a blob address of their own, the one
// address besides their own origin's that the window lets them load (and saves only);
// the frames of listed origins (the backend's map pages) have nothing to save, and an
// attachment one of them answers with must not land in the member's folder.
bool is_own_download(const char* uri) {
  return uri && decide_navigation(NavigationRules{asset_origin(), {}}, uri, "GET") == Navigation::Load;
}

void decide_downloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(&on_download_started), nullptr);
}

}  // namespace fw::linux
