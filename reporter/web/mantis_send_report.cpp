/*
 * Files an entry into a Mantis tracker by walking its web pages on one connection. It logs in,
 * selects the project, then searches for the entry's class and identity. After that it either
 * inserts a new report or updates the bug that the search found. Each step sets a request, runs it
 * and checks the answer page for a marker, and the first step that fails decides the returned
 * result code.
 */
#include "reporter/web/mantis_send_report.h"

#include "reporter/web/html_form_reader.h"

namespace zentralog {

namespace {

constexpr std::string_view kBugKey = "bug_update_page.php?bug_id=";
constexpr std::string_view kViewLink = "href=\"view.php?id=";

TTrackerResult insertBug(THTTPConnectionBase& connection, THTTPResponse& response,
                         const TTrackerEntry& entry) {
  // The advanced report page is fetched first and must offer a file input; otherwise the insert
  // stops before anything is posted.
  connection.SetRequest("bug_report_advanced_page.php", hmGet);
  if (!requestPasses(connection, response, false, "bug_report_advanced_page.php",
                     "name=\"file\" type=\"file\"")) {
    return trInvalidInsert;
  }
  // The report is posted as multipart so that an archive can go along with it; this post and the
  // update post are the only requests run with progress on.
  connection.SetRequest("bug_report.php", hmPostMultipart);
  connection.AddInputField("m_id");
  connection.AddInputField("project_id");
  connection.AddOptionField("handler_id", entry.assignTo);
  connection.AddOptionField("category", entry.category);
  connection.AddField("reproducibility", "10");
  connection.AddSelectedField("severity");
  connection.AddSelectedField("priority");
  for (const char* name : {"platform", "os", "os_build", "build"})
    connection.AddInputField(name);
  connection.AddSummaryField("summary", entry.version, entry.className, entry.identity);
  connection.AddField("description", entry.message);
  connection.AddField("steps_to_reproduce", "");
  connection.AddField("additional_info", "");
  connection.AddField("view_state", "10");
  connection.AddInputField("report_stay");
  if (!entry.file.empty())
    connection.AddFile("file", entry.file);
  // The new report counts as filed only when the answer links to a view.php?id= page.
  if (!requestPasses(connection, response, true, "bug_report.php", kViewLink)) {
    return trInvalidInsert;
  }
  return trSuccess;
}

TTrackerResult updateBug(THTTPConnectionBase& connection, THTTPResponse& response) {
  connection.DoProgress(peModifying, 0);
  // The bug number is read from the search page now, before the next request is run.
  const std::string number = ExtractAfter(connection.Response().Body, kBugKey, 1);
  connection.SetRequest("bug_update_page.php", hmGet);
  connection.AddField("bug_id", number);
  if (!requestPasses(connection, response, false, "bug_update_page.php", "name=\"severity\"")) {
    return trInvalidModify;
  }
  connection.SetRequest("bug_update.php", hmPostForm);
  // When AddCountedField gives false for the summary, no update is posted and the result is
  // trSuccess.
  if (!connection.AddCountedField("summary"))
    return trSuccess;
  // The status comes from the update page just fetched, and is checked before any further field is
  // added.
  const std::string status = GetSelectValue(connection.Response().Body, "status");
  if (status == "80" || status == "90")
    return trBugClosed;
  connection.AddField("bug_id", number);
  connection.AddInputField("update_mode");
  for (const char* name : {"category", "severity", "reproducibility", "reporter_id", "view_state",
                           "handler_id", "priority", "resolution"}) {
    connection.AddSelectedField(name);
  }
  for (const char* name : {"description", "additional_information", "bugnote_text"}) {
    connection.AddTextAreaField(name);
  }
  if (!requestPasses(connection, response, true, "bug_update.php", kViewLink)) {
    return trInvalidModify;
  }
  return trSuccess;
}

}  // namespace

TTrackerResult THTTPMantisSendReport::Send(const TTrackerEntry& entry, THTTPResponse& response) {
  const std::unique_ptr<THTTPConnectionBase> connection = openConnection(entry);

  connection->DoProgress(peLogin, 0);
  connection->SetRequest("login.php", hmPostForm);
  connection->AddField("return", "login_select_proj_page.php");
  connection->AddField("username", entry.user);
  connection->AddField("password", entry.password);
  // The login posts `return` as the project selection page, and the answer must be that page with
  // a project_id field, else the result is trInvalidLogin.
  if (!requestPasses(*connection, response, false, "login_select_proj_page.php",
                     "name=\"project_id\"")) {
    return trInvalidLogin;
  }

  connection->DoProgress(peSelectProject, 0);
  connection->SetRequest("set_project.php", hmPostForm);
  connection->AddOptionField("project_id", entry.project);
  // The project counts as selected when my_view_page.php lists it as an option, preceded by either
  // '>' or a space, e.g. ">Demo</option>".
  if (!connection->Execute(response, false) ||
      !(connection->PageMatches("my_view_page.php", ">" + entry.project + "</option>", {}) ||
        connection->PageMatches("my_view_page.php", " " + entry.project + "</option>", {}))) {
    return trInvalidSelection;
  }

  connection->DoProgress(peSearching, 0);
  connection->SetRequest("view_all_set.php?f=3", hmPostForm);
  connection->AddField("type", "1");
  connection->AddField("page_number", "1");
  connection->AddField("view_type", "simple");
  connection->AddSearchField("search", entry.className, entry.identity);
  // Either reset marker on the bug list page shows that the filter was applied.
  if (!connection->Execute(response, false) ||
      !(connection->PageMatches("view_all_bug_page.php", "name=\"reset_query_button\"", {}) ||
        connection->PageMatches("view_all_bug_page.php", "[Reset Filter]", {}))) {
    return trInvalidSearch;
  }

  // The search results decide the branch: without a bug_update_page.php?bug_id= link a new bug is
  // inserted, otherwise the found bug is updated.
  if (!connection->PageMatches({}, kBugKey, {}))
    return insertBug(*connection, response, entry);
  return updateBug(*connection, response);
}

}  // namespace zentralog
