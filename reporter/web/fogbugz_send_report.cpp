/*
 * Files an error in a FogBugz tracker over one connection. Send logs in and searches open and
 * closed cases for the error, then calls insertBug when the result page links to no case and
 * updateBug when it does. Both insert and update fetch the edit page first, then post to kSubmit
 * with the event fields from addEventInputs and check the answer for kResolveLink. updateBug takes
 * the case number from the search page, so it must run directly after the search.
 */
#include "reporter/web/fogbugz_send_report.h"

#include "reporter/web/html_form_reader.h"

namespace zentralog {

namespace {

constexpr std::string_view kSubmit = "default.asp?pre=preSubmitBug";
constexpr std::string_view kResolveLink = "command=resolve";

// The same eight input fields go with both a new case and an edit.
void addEventInputs(THTTPConnectionBase& connection) {
  for (const char* name :
       {"command", "dtTimeStamp", "ixBug", "ixBugEventLatest", "ixPersonLastOwner",
        "ixDiscussTopic", "ixScreenshot", "sOriginalTitle"}) {
    connection.AddInputField(name);
  }
}

TTrackerResult insertBug(THTTPConnectionBase& connection, THTTPResponse& response,
                         const TTrackerEntry& entry) {
  connection.DoProgress(peSelectProject, 0);
  connection.SetRequest("default.asp", hmGet);
  connection.AddField("command", "new");
  connection.AddField("pg", "pgEditBug");
  if (!requestPasses(connection, response, false, "default.asp"))
    return trInvalidInsert;

  connection.SetRequest(kSubmit, hmPostMultipart);
  addEventInputs(connection);
  connection.AddSummaryField("sTitle", entry.version, entry.className, entry.identity);
  connection.AddField("sEvent", entry.message);
  connection.AddOptionField("ixProject", entry.project);
  // The area option is the project and the category joined by a colon and a space. For example,
  // project Core and category UI give "Core: UI".
  connection.AddOptionField("ixArea", entry.project + ": " + entry.category);
  // A given assignee is chosen by option text; with none, the field is added by AddSelectedField
  // instead.
  if (!entry.assignTo.empty()) {
    connection.AddOptionField("ixPersonAssignedTo", entry.assignTo);
  } else {
    connection.AddSelectedField("ixPersonAssignedTo");
  }
  connection.AddSelectedField("ixCategory");
  connection.AddSelectedField("ixFixFor");
  connection.AddField("ixPriority", "1");
  connection.AddInputField("sDueDate");
  connection.AddInputField("sDueTime");
  connection.AddField("hrsCurrEstNew", "");
  connection.AddInputField("hrsElapsedNew");
  if (!entry.file.empty())
    connection.AddFile("File1", entry.file);
  if (!requestPasses(connection, response, true, "default.asp", kResolveLink)) {
    return trInvalidInsert;
  }
  return trSuccess;
}

TTrackerResult updateBug(THTTPConnectionBase& connection, THTTPResponse& response) {
  connection.DoProgress(peModifying, 0);
  // The connection's response is still the search page from Send, and the case number is the text
  // after ixBug= on that page.
  const std::string number = ExtractAfter(connection.Response().Body, "ixBug=", 1);
  connection.SetRequest("default.asp", hmGet);
  connection.AddField("pg", "pgEditBug");
  connection.AddField("command", "edit");
  connection.AddField("ixBug", number);
  if (!requestPasses(connection, response, false, "default.asp", "name=\"OK\"")) {
    return trInvalidModify;
  }
  connection.SetRequest(kSubmit, hmPostMultipart);
  // When AddCountedField gives false, the update ends as a success and nothing is posted.
  if (!connection.AddCountedField("sTitle"))
    return trSuccess;
  // A page that links to release-note editing is reported as trBugClosed, without posting.
  if (connection.PageMatches({}, "default.asp?pg=pgEditReleaseNotes", {}))
    return trBugClosed;
  addEventInputs(connection);
  connection.AddInputField("sEvent");
  for (const char* name :
       {"ixProject", "ixArea", "ixPersonAssignedTo", "ixCategory", "ixFixFor", "ixPriority"}) {
    connection.AddSelectedField(name);
  }
  for (const char* name : {"sDueDate", "sDueTime", "hrsCurrEstNew", "hrsElapsedNew"}) {
    connection.AddInputField(name);
  }
  if (!requestPasses(connection, response, true, "default.asp", kResolveLink)) {
    return trInvalidModify;
  }
  return trSuccess;
}

}  // namespace

TTrackerResult THTTPFogBugzSendReport::Send(const TTrackerEntry& entry, THTTPResponse& response) {
  const std::unique_ptr<THTTPConnectionBase> connection = openConnection(entry);

  connection->DoProgress(peLogin, 0);
  connection->SetRequest("default.asp", hmPostForm);
  connection->AddField("pre", "preLogon");
  connection->AddField("sPerson", entry.user);
  connection->AddField("sPassword", entry.password);
  connection->AddField("fRememberPassword", "0");
  // An optional extra login field written as name=value is split at the first '='. Without '=',
  // the whole text is the name and the value is empty, so "acct=7" sends acct with 7 and "acct"
  // sends acct with an empty value.
  if (!entry.accountField.empty()) {
    const std::size_t equals = entry.accountField.find('=');
    connection->AddField(entry.accountField.substr(0, equals),
                         equals == std::string::npos ? "" : entry.accountField.substr(equals + 1));
  }
  if (!requestPasses(*connection, response, false, "default.asp", "pre=preLogOff")) {
    return trInvalidLogin;
  }

  connection->DoProgress(peSearching, 0);
  connection->SetRequest("default.asp", hmGet);
  connection->AddField("pre", "preSearch");
  connection->AddField("pg", "pgList");
  connection->AddField("pgBack", "pgSearch");
  connection->AddField("search", "1");
  connection->AddField("bAlsoSearchClosedBugs", "ON");
  connection->AddSearchField("searchFor", entry.className, entry.identity);
  if (!requestPasses(*connection, response, false, "default.asp", "searchFor=")) {
    return trInvalidSearch;
  }

  // Either link form on the result page counts as an existing case.
  const bool found = connection->PageMatches({}, "default.asp?pg=pgeditbug", {}) ||
                     connection->PageMatches({}, "default.asp?pgx=EV&amp;ixBug=", {});
  if (!found)
    return insertBug(*connection, response, entry);
  return updateBug(*connection, response);
}

}  // namespace zentralog
