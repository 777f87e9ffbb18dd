#!/usr/bin/env python3
"""A stand-in for a bug tracker's web pages on 127.0.0.1, for the tracker submitters' tests.

  fake_tracker.py KIND RECORDS USER PASSWORD PROJECT CATEGORY SCENARIO

KIND is mantis, bugzilla or fogbugz; the pages live under /tracker/. SCENARIO is "new" (no
entry of the error yet), "count:N" (an entry whose summary count is N) or "closed". The
tracker expects the error "EAccessViolation (3F2A)" of version 1.0. It prints its port,
then appends to RECORDS/outcome.txt one line per event: "created SUMMARY|DESCRIPTION|FILE
SIZE ZIP", "attached FILE SIZE ZIP", "updated SUMMARY|KEPT", and "error: WHAT" for every
request that differs from what a user filling in the forms would send.
"""
import email.parser
import email.policy
import http.server
import io
import sys
import threading
import urllib.parse
import zipfile

KIND, RECORDS, USER, PASSWORD, PROJECT, CATEGORY, SCENARIO = sys.argv[1:8]
SEARCH = "EAccessViolation (3F2A)"
COUNT = int(SCENARIO.split(":")[1]) if SCENARIO.startswith("count:") else 3
EXISTING_SUMMARY = f"[v1.0 - {COUNT}]: {SEARCH}"
COOKIE = "session=f00d"
LOCK = threading.Lock()


def record(line):
    with LOCK, open(f"{RECORDS}/outcome.txt", "a") as out:
        out.write(line + "\n")


def describe_file(parts, name):
    if name not in parts or not isinstance(parts[name], tuple):
        return "none"
    filename, data = parts[name]
    try:
        with zipfile.ZipFile(io.BytesIO(data)) as archive:
            entries = ",".join(archive.namelist())
    except zipfile.BadZipFile:
        entries = "?"
    return f"{filename} {len(data)} {entries}"


def select(name, options, selected=None):
    mark = ' selected="selected"'
    items = "".join(f'<option value="{value}"{mark if value == selected else ""}>{text}</option>'
                    for value, text in options)
    return f'<select name="{name}">{items}</select>'


def hidden(name, value):
    return f'<input type="hidden" name="{name}" value="{value}"/>'


class Tracker(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_page(self, body, status=200, headers=()):
        data = ("<html><body>" + body + "</body></html>").encode("latin-1")
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def redirect(self, location, cookie=None):
        headers = [("Location", location)]
        if cookie:
            headers.append(("Set-Cookie", cookie + "; path=/"))
        self.send_page("moved", 302, headers)

    def read_fields(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length) if length else b""
        kind = self.headers.get("Content-Type", "")
        if kind.startswith("multipart/form-data"):
            message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
                b"Content-Type: " + kind.encode() + b"\r\n\r\n" + body)
            fields = {}
            for part in message.iter_parts():
                name = part.get_param("name", header="content-disposition")
                filename = part.get_param("filename", header="content-disposition")
                payload = part.get_payload(decode=True) or b""
                fields[name] = (filename, payload) if filename is not None else \
                    payload.decode("latin-1")
            return fields
        if kind == "application/x-www-form-urlencoded":
            return dict(urllib.parse.parse_qsl(body.decode("latin-1"), keep_blank_values=True,
                                               encoding="latin-1"))
        return {}

    def expect(self, fields, **wanted):
        ok = True
        for name, value in wanted.items():
            name = name.replace("__", "-")
            if fields.get(name) != value:
                record(f"error: {self.page} {name}={fields.get(name)!r}, wanted {value!r}")
                ok = False
        return ok

    def handle_request(self):
        url = urllib.parse.urlsplit(self.path)
        if not url.path.startswith("/tracker/"):
            record(f"error: path {self.path}")
            return self.send_page("not found", 404)
        self.page = url.path[len("/tracker/"):]
        self.query = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True))
        fields = self.read_fields()
        self.logged_in = COOKIE in self.headers.get("Cookie", "")
        getattr(self, KIND)(fields)

    do_GET = handle_request
    do_POST = handle_request

    def need_login(self):
        if not self.logged_in:
            record(f"error: {self.page} without the session cookie")
            self.send_page("please log in")
            return True
        return False

    # The Mantis pages.
    def mantis(self, f):
        page = self.page
        if page == "login.php":
            if f.get("username") == USER and f.get("password") == PASSWORD and \
                    self.expect(f, **{"return": "login_select_proj_page.php"}):
                return self.redirect("login_select_proj_page.php", COOKIE)
            return self.redirect("/tracker/login_page.php?error=1")
        if page == "login_page.php":
            return self.send_page('<form action="login.php">' + hidden("username", "") + "</form>")
        if self.need_login():
            return
        if page == "login_select_proj_page.php":
            return self.send_page(select("project_id", [("1", "Other"), ("7", PROJECT)]))
        if page == "set_project.php":
            self.expect(f, project_id="7")
            return self.send_page("switching", 200, [("Refresh", "0; URL=my_view_page.php")])
        if page == "my_view_page.php":
            return self.send_page(select("project_id", [("7", PROJECT)], "7"))
        if page == "view_all_set.php":
            self.expect(f, type="1", page_number="1", view_type="simple", search=SEARCH)
            return self.redirect("/tracker/view_all_bug_page.php")
        if page == "view_all_bug_page.php":
            found = "" if SCENARIO == "new" else '<a href="bug_update_page.php?bug_id=23">23</a>'
            return self.send_page('<input type="submit" name="reset_query_button" '
                                  'value="Reset Filter"/>' + found)
        if page == "bug_report_advanced_page.php":
            return self.send_page(
                '<form method="post" enctype="multipart/form-data" action="bug_report.php">' +
                hidden("m_id", "0") + hidden("project_id", "7") +
                select("handler_id", [("0", ""), ("3", "ana@lab"), ("4", "rui@lab")]) +
                select("category", [("", "(select)"), ("Crash", CATEGORY)]) +
                select("reproducibility", [("10", "always"), ("70", "have not tried")], "70") +
                select("severity", [("10", "feature"), ("50", "minor"), ("80", "major")], "50") +
                select("priority", [("10", "none"), ("30", "normal")], "30") +
                '<input type="text" name="platform" value=""/>'
                '<input type="text" name="os" value="Linux"/>'
                '<input type="text" name="os_build" value="6.1"/>' +
                '<input type="text" name="build" value=""/>'
                '<input name="file" type="file" size="40"/>'
                '<input type="checkbox" name="report_stay" value="1"/></form>')
        if page == "bug_report.php":
            self.expect(f, m_id="0", project_id="7", handler_id="3", category="Crash",
                        reproducibility="10", severity="50", priority="30", os="Linux",
                        os_build="6.1", summary=f"[v1.0 - 1]: {SEARCH}",
                        steps_to_reproduce="", additional_info="", view_state="10",
                        report_stay="1")
            record(f"created {f.get('summary')}|{f.get('description')}|{describe_file(f, 'file')}")
            return self.send_page('Operation successful. <a href="view.php?id=24">View</a>')
        if page == "bug_update_page.php":
            self.expect(self.query, bug_id="23")
            status = "80" if SCENARIO == "closed" else "50"
            return self.send_page(
                '<form method="post" action="bug_update.php">' + hidden("bug_id", "23") +
                hidden("update_mode", "1") +
                f'<input type="text" name="summary" value="{EXISTING_SUMMARY}"/>' +
                select("status", [("10", "new"), ("50", "assigned"), ("80", "resolved")],
                       status) +
                select("category", [("Crash", CATEGORY)], "Crash") +
                select("severity", [("50", "minor")], "50") +
                select("handler_id", [("3", "ana@lab")], "3") +
                '<textarea name="description" cols="80">First seen on Monday &amp; kept'
                '</textarea><textarea name="additional_information"></textarea>'
                '<textarea name="bugnote_text"></textarea></form>')
        if page == "bug_update.php":
            self.expect(f, bug_id="23", update_mode="1", category="Crash", severity="50",
                        handler_id="3", description="First seen on Monday & kept",
                        additional_information="", bugnote_text="")
            record(f"updated {f.get('summary')}|{f.get('description')}")
            return self.send_page('<a href="view.php?id=23">View</a>')
        record(f"error: unknown page {page}")
        self.send_page("not found", 404)

    # The Bugzilla pages.
    def bugzilla(self, f):
        page = self.page
        if page == "enter_bug.cgi" and self.command == "POST":
            if f.get("Bugzilla_login") == USER and f.get("Bugzilla_password") == PASSWORD:
                self.expect(f, project=PROJECT)
                return self.send_page('<a href="relogin.cgi">Log out</a>', 200,
                                      [("Set-Cookie", COOKIE + "; path=/")])
            return self.send_page("Invalid Username Or Password")
        if self.need_login():
            return
        if page == "buglist.cgi":
            self.expect(self.query, query_format="specific", order="relevance desc",
                        bug_status="__all__", product=PROJECT, content=SEARCH)
            found = "" if SCENARIO == "new" else '<a href="show_bug.cgi?id=12">12</a>'
            return self.send_page('<a href="query.cgi?format=advanced">Edit</a>' + found)
        if page == "enter_bug.cgi":
            self.expect(self.query, product=PROJECT)
            return self.send_page(
                '<form action="post_bug.cgi" method="post">' + hidden("product", PROJECT) +
                select("version", [("0.9", "0.9"), ("1.0", "1.0")], "1.0") +
                select("component", [("Core", "Core")], "Core") +
                select("rep_platform", [("PC", "PC")], "PC") +
                select("op_sys", [("Linux", "Linux")], "Linux") +
                select("priority", [("P3", "P3")], "P3") +
                select("bug_severity", [("normal", "normal")], "normal") +
                select("target_milestone", [("---", "---")], "---") +
                hidden("bug_status", "NEW") + '<input name="cc" value=""/></form>')
        if page == "post_bug.cgi":
            self.expect(f, product=PROJECT, version="1.0", component="Core", rep_platform="PC",
                        op_sys="Linux", priority="P3", bug_severity="normal",
                        target_milestone="---", bug_status="NEW", assigned_to="ana@lab",
                        short_desc=f"[v1.0 - 1]: {SEARCH}", form_name="enter_bug")
            record(f"created {f.get('short_desc')}|{f.get('comment')}|-")
            return self.send_page('Bug 13 has been added. <a href="show_bug.cgi?id=13">13</a>' +
                                  hidden("id", "13"))
        if page == "attachment.cgi":
            self.expect(f, bugid="13", action="insert", description="BugReport.zip",
                        contenttypemethod="list", contenttypeselection="application/octet-stream",
                        contenttypeentry="", flag_type__1="X", flag_type__4="X", comment="")
            record(f"attached {describe_file(f, 'data')}")
            return self.send_page('<a href="attachment.cgi?id=5">Attachment 5</a>')
        if page == "show_bug.cgi":
            self.expect(self.query, id="12")
            closed = '<input type="radio" name="knob" value="reopen">' \
                if SCENARIO == "closed" else ""
            return self.send_page(
                '<form name="changeform" method="post" action="process_bug.cgi">' +
                hidden("delta_ts", "2026-01-05 10:00:00") + hidden("id", "12") +
                hidden("form_name", "process_bug") +
                f'<input name="short_desc" value="{EXISTING_SUMMARY}">' +
                select("product", [(PROJECT, PROJECT)], PROJECT) +
                select("component", [("Core", "Core")], "Core") +
                select("resolution", [("", ""), ("FIXED", "FIXED")], "") +
                '<textarea name="comment"></textarea>' + closed + "</form>")
        if page == "process_bug.cgi":
            self.expect(f, id="12", delta_ts="2026-01-05 10:00:00", product=PROJECT,
                        component="Core", comment="", knob="none", form_name="process_bug",
                        flag_type__6="X")
            record(f"updated {f.get('short_desc')}|-")
            return self.send_page('Changes submitted for <a href="show_bug.cgi?id=12">12</a>')
        record(f"error: unknown page {page}")
        self.send_page("not found", 404)

    # The FogBugz pages, all of them default.asp.
    def fogbugz(self, f):
        if self.page != "default.asp":
            record(f"error: unknown page {self.page}")
            return self.send_page("not found", 404)
        q = self.query
        if q.get("pre") == "preSearch" or q.get("pre") == "preSubmitBug" or "pg" in q:
            if self.need_login():
                return
        if self.command == "POST" and f.get("pre") == "preLogon":
            if f.get("sPerson") == USER and f.get("sPassword") == PASSWORD:
                self.expect(f, fRememberPassword="0", ID="acct-9")
                return self.send_page('<a href="default.asp?pre=preLogOff">Log Off</a>', 200,
                                      [("Set-Cookie", COOKIE + "; path=/")])
            return self.send_page("Incorrect password or username")
        if q.get("pre") == "preSearch":
            self.expect(q, pg="pgList", pgBack="pgSearch", search="1",
                        bAlsoSearchClosedBugs="ON", searchFor=SEARCH)
            found = "" if SCENARIO == "new" else \
                '<a href="default.asp?pgx=EV&amp;ixBug=31">31</a>'
            return self.send_page('<a href="default.asp?pg=pgList&amp;searchFor=x">List</a>' +
                                  found)
        if q.get("pg") == "pgEditBug" and q.get("command") == "new":
            return self.send_page(
                '<form method="post" action="default.asp?pre=preSubmitBug">' +
                hidden("command", "new") + hidden("dtTimeStamp", "1/5/2026") +
                hidden("ixBug", "0") + hidden("ixBugEventLatest", "0") +
                select("ixProject", [("1", "Inbox"), ("2", PROJECT)], "1") +
                select("ixArea", [("5", "Inbox: Misc"), ("6", f"{PROJECT}: {CATEGORY}")], "5") +
                select("ixPersonAssignedTo", [("1", "Nobody"), ("3", "ana@lab")], "1") +
                select("ixCategory", [("1", "Bug"), ("2", "Feature")], "1") +
                select("ixFixFor", [("1", "Undecided")], "1") +
                '<input name="hrsElapsedNew" value="0"/></form>')
        if q.get("pg") == "pgEditBug" and q.get("command") == "edit":
            self.expect(q, ixBug="31")
            closed = '<a href="default.asp?pg=pgEditReleaseNotes&amp;ixBug=31">Notes</a>' \
                if SCENARIO == "closed" else ""
            return self.send_page(
                '<form method="post" action="default.asp?pre=preSubmitBug">' +
                hidden("command", "edit") + hidden("ixBug", "31") +
                hidden("ixBugEventLatest", "77") +
                f'<input name="sTitle" value="{EXISTING_SUMMARY}"/>' +
                select("ixProject", [("2", PROJECT)], "2") +
                select("ixPriority", [("3", "3 - Must Fix")], "3") +
                '<input type="submit" name="OK" value="OK"/>' + closed + "</form>")
        if q.get("pre") == "preSubmitBug" and f.get("command") == "new":
            self.expect(f, dtTimeStamp="1/5/2026", ixBug="0", ixBugEventLatest="0",
                        sTitle=f"[v1.0 - 1]: {SEARCH}", ixProject="2", ixArea="6",
                        ixPersonAssignedTo="3", ixCategory="1", ixFixFor="1", ixPriority="1",
                        hrsCurrEstNew="", hrsElapsedNew="0")
            record(f"created {f.get('sTitle')}|{f.get('sEvent')}|{describe_file(f, 'File1')}")
            return self.send_page('<a href="default.asp?command=resolve&amp;ixBug=32">Resolve</a>')
        if q.get("pre") == "preSubmitBug" and f.get("command") == "edit":
            self.expect(f, ixBug="31", ixBugEventLatest="77", ixProject="2", ixPriority="3")
            record(f"updated {f.get('sTitle')}|-")
            return self.send_page('<a href="default.asp?command=resolve&amp;ixBug=31">Resolve</a>')
        record(f"error: unexpected request {self.command} {self.path} {sorted(f)}")
        self.send_page("not found", 404)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Tracker)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
