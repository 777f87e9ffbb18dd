/*
 * Files an error in a Bugzilla tracker over one connection. Send logs in and searches the product
 * for the error, then calls insertBug when the result page has no bug link and updateBug when it
 * has one. Each step sets a request, adds its fields and checks it with requestPasses, and the
 * first check that fails returns that step's failure code. updateBug reads the bug number from the
 * search page, so nothing may be requested between the search and the update.
 */
#include "reporter/web/bugzilla_send_report.h"

#include "reporter/support/file_name_part.h"
#include "reporter/web/html_form_reader.h"

namespace zentralog {

namespace {

// Marks a link to a single bug. It is the search hit test in Send, the success check after
// posting, and the place where updateBug takes the bug number.
constexpr std::string_view kBugKey = "show_bug.cgi?id=";

TTrackerResult insertBug(THTTPConnectionBase& connection, THTTPResponse& response,
                         const TTrackerEntry& entry) {
  connection.DoProgress(peSelectProject, 0);
  connection.SetRequest("enter_bug.cgi", hmGet);
  connection.AddField("product", entry.project);
  // A failure on this first page counts as a bad product selection rather than a failed insert.
  if (!requestPasses(connection, response, false, "enter_bug.cgi", "action=\"post_bug.cgi\"")) {
    return trInvalidSelection;
  }

  connection.SetRequest("post_bug.cgi", hmPostForm);
  connection.AddInputField("product");
  for (const char* name : {"version", "component", "rep_platform", "op_sys", "priority",
                           "bug_severity", "target_milestone"}) {
    connection.AddSelectedField(name);
  }
  connection.AddInputField("bug_status");
  connection.AddField("assigned_to", entry.assignTo);
  for (const char* name : {"qa_contact", "cc", "estimated_time", "deadline", "bug_file_loc"}) {
    connection.AddInputField(name);
  }
  connection.AddSummaryField("short_desc", entry.version, entry.className, entry.identity);
  connection.AddField("comment", entry.message);
  for (const char* name : {"keywords", "dependson", "blocked"})
    connection.AddInputField(name);
  connection.AddField("form_name", "enter_bug");
  if (!requestPasses(connection, response, true, "post_bug.cgi", kBugKey)) {
    return trInvalidInsert;
  }

  // The new bug's id is read from the post_bug.cgi response, so the attachment request must follow
  // that post directly.
  const std::string bugId = GetInputValue(connection.Response().Body, "id");
  connection.SetRequest("attachment.cgi", hmPostMultipart);
  connection.AddField("bugid", bugId);
  connection.AddField("action", "insert");
  connection.AddField("description", fileNamePart(entry.file));
  connection.AddField("contenttypemethod", "list");
  connection.AddField("contenttypeselection", "application/octet-stream");
  connection.AddField("contenttypeentry", "");
  for (const char* name : {"flag_type-1", "flag_type-2", "flag_type-3", "flag_type-4"}) {
    connection.AddField(name, "X");
  }
  connection.AddField("comment", "");
  // Without a file, the attachment request is still sent, only without its data part.
  if (!entry.file.empty())
    connection.AddFile("data", entry.file);
  if (!requestPasses(connection, response, true, "attachment.cgi", "attachment.cgi")) {
    return trInvalidInsert;
  }
  return trSuccess;
}

TTrackerResult updateBug(THTTPConnectionBase& connection, THTTPResponse& response) {
  connection.DoProgress(peModifying, 0);
  // The connection's response here is still the search page from Send.
  const std::string number = ExtractAfter(connection.Response().Body, kBugKey, 1);
  connection.SetRequest("show_bug.cgi", hmGet);
  connection.AddField("id", number);
  if (!requestPasses(connection, response, false, "show_bug.cgi", "name=\"form_name\"")) {
    return trInvalidModify;
  }
  connection.SetRequest("process_bug.cgi", hmPostForm);
  // When AddCountedField gives false, the update ends as a success and nothing is posted.
  if (!connection.AddCountedField("short_desc"))
    return trSuccess;
  // A bug page that offers to reopen is reported as trBugClosed, again without posting.
  if (connection.PageMatches({}, "value=\"reopen\"", {}))
    return trBugClosed;
  for (const char* name : {"delta_ts", "longdesclength", "id", "alias"}) {
    connection.AddInputField(name);
  }
  for (const char* name : {"product", "component", "rep_platform", "op_sys", "version", "priority",
                           "bug_severity", "target_milestone"}) {
    connection.AddSelectedField(name);
  }
  for (const char* name :
       {"newcc", "cc", "qa_contact", "bug_file_loc", "status_whiteboard", "keywords"}) {
    connection.AddInputField(name);
  }
  connection.AddField("flag_type-6", "X");
  for (const char* name : {"requestee_type-6", "dependson", "blocked"}) {
    connection.AddInputField(name);
  }
  connection.AddTextAreaField("comment");
  connection.AddField("knob", "none");
  connection.AddSelectedField("resolution");
  for (const char* name : {"dup_id", "assigned_to", "form_name"})
    connection.AddInputField(name);
  if (!requestPasses(connection, response, true, "process_bug.cgi", kBugKey)) {
    return trInvalidModify;
  }
  return trSuccess;
}

}  // namespace

// The connection opened here is released when Send returns, on every path.
TTrackerResult THTTPBugzillaSendReport::Send(const TTrackerEntry& entry, THTTPResponse& response) {
  const std::unique_ptr<THTTPConnectionBase> connection = openConnection(entry);

  connection->DoProgress(peLogin, 0);
  connection->SetRequest("enter_bug.cgi", hmPostForm);
  connection->AddField("project", entry.project);
  connection->AddField("Bugzilla_login", entry.user);
  connection->AddField("Bugzilla_password", entry.password);
  if (!requestPasses(*connection, response, false, "enter_bug.cgi", "relogin.cgi")) {
    return trInvalidLogin;
  }

  connection->DoProgress(peSearching, 0);
  connection->SetRequest("buglist.cgi", hmGet);
  connection->AddField("query_format", "specific");
  connection->AddField("order", "relevance desc");
  // All statuses are searched so that closed bugs are found too and reach updateBug.
  connection->AddField("bug_status", "__all__");
  connection->AddField("product", entry.project);
  connection->AddSearchField("content", entry.className, entry.identity);
  if (!requestPasses(*connection, response, false, "buglist.cgi", "href=\"query.cgi?")) {
    return trInvalidSearch;
  }

  // Any bug link on the result page means the error was filed before.
  if (!connection->PageMatches({}, kBugKey, {}))
    return insertBug(*connection, response, entry);
  return updateBug(*connection, response);
}

}  // namespace zentralog
