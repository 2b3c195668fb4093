// A real task, scripted: the helper binary on the default desktop, driven through the wire
// alone as an agent would. It lists the applications, opens one, fills the settings form,
// writes a paragraph in the text editor and saves it through the menu and the save dialog,
// and runs a batch; every effect is checked in fresh states and on the desktop itself.
//
// The requests and answers (screenshots elided) are written to
// build/tests/agent_task_transcript.jsonl; docs/agent-task-transcript.md is made from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tool_flow_support.h"

namespace {

using common::Json;
using tool_e2e::HelperOnDesktop;

const std::string kScene = std::string(NIVRA_SOURCE_DIR) + "/sim/scenes/default.json";
const std::string kParagraph =
    "The quarterly numbers are in: revenue grew by four percent, and the new office opens in "
    "May.";

// Holds the helper on its desktop and the transcript. Calls go from tool() through send() to the
// helper, and the state that comes back supplies both the state_id and the element numbers for the
// next call. The steps of the test therefore form a chain and cannot be reordered freely.
class AgentTask : public ::testing::Test {
  protected:
    // A fatal failure in SetUp keeps the test body from running, so no request goes to a helper
    // that did not start.
    void SetUp() override { ASSERT_TRUE(helper_.ready()); }

    // One request on the wire, kept in the transcript with its answer.
    Json send(Json request) {
        // The same session and turn go into each request, so callers give only the operation and
        // its arguments.
        request["session"] = "agent";
        request["turn"] = "t1";
        const Json response = helper_.request(request);
        // The id is known here only from the answer, so it is put into the recorded request after
        // the call; an answer without one is recorded as 0.
        if (response.is_object()) request["id"] = response.value("id", 0);
        // Only this copy is cut down for the transcript; the caller still gets the full result
        // with its images.
        Json shown = response;
        if (shown.is_object() && shown["result"].is_object()) {
            Json& result = shown["result"];
            if (result.contains("images")) result["images"] = "(elided)";
            if (result.contains("screenshot"))
                result["screenshot"] = {{"elided", true},
                                        {"width", result["screenshot"].value("width", 0)},
                                        {"height", result["screenshot"].value("height", 0)}};
        }
        // Written before the check below, so a failed call is in the transcript too, as one JSON
        // object on its own line.
        transcript_ << common::to_json(Json{{"request", request}, {"response", shown}}) << "\n";
        EXPECT_TRUE(response.is_object() && response.value("ok", false))
            << HelperOnDesktop::shown(response);
        // A failed call does not end the test here. Without a result the caller gets null, which
        // shows() takes as no match.
        return response.is_object() ? response.value("result", Json()) : Json();
    }
    Json tool(const std::string& name, Json args) {
        return send({{"op", "tool"}, {"tool", name}, {"args", std::move(args)}});
    }
    static std::uint64_t number(const Json& state, const std::string& text) {
        return HelperOnDesktop::number_in(state, text);
    }
    static bool shows(const Json& state, const std::string& line) {
        // A plain substring search over the whole tree: a pattern may be just part of a line, and
        // a state without a tree matches no pattern used here.
        return state.is_object() && state.value("tree", "").find(line) != std::string::npos;
    }

    HelperOnDesktop helper_{kScene};
    // Opening the stream empties the file, and each test object opens it anew, so a second test in
    // this fixture would overwrite the transcript of the first.
    std::ofstream transcript_{std::filesystem::path(NIVRA_BIN_DIR) / ".." / "tests" /
                              "agent_task_transcript.jsonl"};
};

TEST_F(AgentTask, FillsTheSettingsWritesAndSavesADocumentAndRunsABatch) {
    // What is running, and an application that is not yet.
    const Json apps = send({{"op", "list_apps"}});
    // The names are compared in order and as a whole. Calculator being absent shows that the next
    // call really has to start it.
    std::vector<std::string> names;
    for (const Json& app : apps["apps"]) names.push_back(app.value("name", ""));
    EXPECT_EQ(names, (std::vector<std::string>{"TextEdit", "Settings", "Browser"}));
    const Json calculator =
        tool("computer_open_app", {{"bundle_id", "com.apple.calculator"}, {"screenshot", false}});
    EXPECT_EQ(calculator.value("done", ""), "opened Calculator");
    // The answer to opening the app is already a state, so the button can be pressed without
    // asking for another one.
    Json pressed = tool("computer_click", {{"app", "com.apple.calculator"},
                                           {"state_id", calculator.value("state_id", "")},
                                           {"element", number(calculator, "button \"1\"")},
                                           {"screenshot", false}});
    EXPECT_TRUE(shows(pressed, "statictext \"1\" [")) << pressed.value("tree", "");

    // The settings form: a name, a radio button, the slider and the popup.
    Json settings = tool("computer_get_state", {{"app", "Settings"}});
    // This is the one tool call in the test that does not turn the screenshot off, so it checks
    // that a screenshot comes by default.
    ASSERT_TRUE(settings.contains("screenshot"));
    // The answer replaces settings, so the following call uses the newest state. The element
    // number must come from the same state as the state_id sent with it.
    settings = tool("computer_type", {{"app", "Settings"},
                                      {"state_id", settings.value("state_id", "")},
                                      {"element", number(settings, "textfield \"Name\"")},
                                      {"text", "Jordan"},
                                      {"clear", true},
                                      {"screenshot", false}});
    EXPECT_TRUE(shows(settings, "textfield \"Name\" value=\"Jordan\""));
    settings = tool("computer_click", {{"app", "Settings"},
                                       {"state_id", settings.value("state_id", "")},
                                       {"element", number(settings, "radiobutton \"Dark\"")},
                                       {"screenshot", false}});
    EXPECT_TRUE(shows(settings, "radiobutton \"Dark\" checked"));
    settings = tool("computer_set_value", {{"app", "Settings"},
                                           {"state_id", settings.value("state_id", "")},
                                           {"element", number(settings, "slider \"Alert volume\"")},
                                           {"value", 40},
                                           {"screenshot", false}});
    EXPECT_TRUE(shows(settings, "slider \"Alert volume\" value=\"40\""));
    // Clicking the popup only opens its menu. The items are in the tree of this answer, so the
    // next click takes both its state_id and its element number from menu, not from settings.
    const Json menu = tool("computer_click", {{"app", "Settings"},
                                              {"state_id", settings.value("state_id", "")},
                                              {"element", number(settings, "popupbutton")},
                                              {"screenshot", false}});
    // Fatal, because without the item there is no element for the next click.
    ASSERT_TRUE(shows(menu, "menuitem \"Large\"")) << menu.value("tree", "");
    settings = tool("computer_click", {{"app", "Settings"},
                                       {"state_id", menu.value("state_id", "")},
                                       {"element", number(menu, "menuitem \"Large\"")},
                                       {"screenshot", false}});
    EXPECT_TRUE(shows(settings, "popupbutton \"Sidebar icon size\" value=\"Large\""));

    // A paragraph in the editor, saved with command-S through the menu and the save dialog.
    Json editor = tool("computer_get_state", {{"app", "TextEdit"}, {"screenshot", false}});
    editor = tool("computer_type", {{"app", "TextEdit"},
                                    {"state_id", editor.value("state_id", "")},
                                    {"element", number(editor, "textarea")},
                                    {"text", kParagraph},
                                    {"screenshot", false}});
    // Looks only for the first 30 characters, "The quarterly numbers are in: ", so the check does
    // not need the tree to show the long text in full. The whole paragraph is checked in the save
    // log at the end.
    EXPECT_NE(editor.value("tree", "").find(kParagraph.substr(0, 30)), std::string::npos);
    const Json dialog = tool("computer_key", {{"app", "TextEdit"},
                                              {"state_id", editor.value("state_id", "")},
                                              {"keys", "cmd+s"},
                                              {"screenshot", false}});
    // The steps that follow type into this dialog, so the test stops if the shortcut did not bring
    // it up.
    ASSERT_EQ(dialog["window"].value("title", ""), "Save") << dialog.value("tree", "");
    Json named = tool("computer_type", {{"app", "TextEdit"},
                                        {"state_id", dialog.value("state_id", "")},
                                        {"element", number(dialog, "textfield")},
                                        {"text", "Quarterly notes.txt"},
                                        {"clear", true},
                                        {"screenshot", false}});
    // The quotes on both sides make the match fail if text from before the typing is still in the
    // field.
    EXPECT_TRUE(shows(named, "value=\"Quarterly notes.txt\""));
    const Json saved = tool("computer_click", {{"app", "TextEdit"},
                                               {"state_id", named.value("state_id", "")},
                                               {"element", number(named, "button \"Save\"")},
                                               {"screenshot", false}});
    // The title going from "Save" to the file name shows that the dialog has closed and the
    // document has taken its new name.
    EXPECT_EQ(saved["window"].value("title", ""), "Quarterly notes.txt");

    // One batch: untick the updates box, apply, and give the app a moment.
    settings = tool("computer_get_state", {{"app", "Settings"}, {"screenshot", false}});
    // Taken before the batch, so that the search for "settings applied" further down counts only
    // what the batch caused.
    const std::uint64_t before_batch = helper_.mark();
    // The app and state_id are given once for all the steps. Both element numbers come from the
    // state before the batch, so the Apply button must still be found by its old number after the
    // first click has changed the checkbox.
    const Json batch = tool(
        "computer_steps",
        {{"app", "Settings"},
         {"state_id", settings.value("state_id", "")},
         {"screenshot", false},
         {"steps",
          Json::array({{{"tool", "computer_click"},
                        {"args", {{"element", number(settings, "checkbox \"Check for updates")}}}},
                       {{"tool", "computer_click"},
                        {"args", {{"element", number(settings, "button \"Apply\"")}}}},
                       {{"tool", "computer_wait"}, {"args", {{"ms", 200}}}}})}});
    // One text for each step, in the order given; together with the absent step_error it shows
    // that the batch ran to its end.
    EXPECT_EQ(batch["steps"],
              Json::array({"performed AXPress on", "performed AXPress on", "waited 200ms"}));
    EXPECT_FALSE(batch.contains("step_error"));
    // The bracket directly after the label means unticked: a ticked control has the word "checked"
    // in between, as the Dark radio button showed above.
    EXPECT_TRUE(shows(batch, "checkbox \"Check for updates automatically\" ["));

    // A last look confirms everything at once, and the desktop agrees.
    const Json last = tool("computer_get_state", {{"app", "Settings"}, {"screenshot", false}});
    // Checked again in one fresh state, since a later step could have undone what an earlier
    // answer showed.
    for (const char* line : {"textfield \"Name\" value=\"Jordan\"", "radiobutton \"Dark\" checked",
                             "slider \"Alert volume\" value=\"40\"", "value=\"Large\"",
                             "checkbox \"Check for updates automatically\" ["})
        EXPECT_TRUE(shows(last, line)) << line;
    bool titled = false;
    // One match among the windows is enough, so their order and the other applications do not
    // matter.
    for (const Json& w : helper_.person({{"op", "windows"}}))
        titled |=
            w.value("owner", "") == "TextEdit" && w.value("title", "") == "Quarterly notes.txt";
    EXPECT_TRUE(titled);
    // Read from 0 and not from the batch mark, because the save came before the batch; a second
    // save would fail the count below.
    const std::vector<Json> saves = helper_.log_of("saved", 0);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].value("name", ""), "Quarterly notes.txt");
    // Searched for rather than compared whole, so other text in the document does not matter.
    EXPECT_NE(saves[0].value("text", "").find(kParagraph), std::string::npos);
    bool applied = false;
    for (const Json& e : helper_.log_of("behaviour", before_batch))
        applied |= e.value("text", "") == "settings applied";
    EXPECT_TRUE(applied);
}

}  // namespace
