#!/usr/bin/env python3
# Makes docs/agent-task-transcript.md from the transcript the agent-task e2e test writes:
#   scripts/agent-transcript-doc.py build/tests/agent_task_transcript.jsonl docs/agent-task-transcript.md
# The suite (docs_agent_task_transcript_current) makes it again and fails when the two differ.
import json,sys
notes = {
 1:"What is running with windows.",
 2:"Calculator is installed but not running: open it. The answer is its first state.",
 3:"Press its key 1 (element numbers come from that state). The answer is the fresh state.",
 4:"Look at the Settings window, with a screenshot this time (elided here).",
 5:"Replace the name (`clear: true`).",
 6:"Pick the Dark radio button.",
 7:"Move the slider.",
 8:"Open the popup: its menu is now the focused window, so the fresh state shows the menu.",
 9:"Choose Large; the menu closes and the state is the form again.",
 10:"Look at the text editor.",
 11:"Type a paragraph into the document (inserted through accessibility).",
 12:"Save with command-S: the helper presses the File menu's Save… item, and the save dialog opens.",
 13:"Name the file in the dialog's field.",
 14:"Confirm: the dialog closes and the document window now carries the name.",
 15:"A fresh look at Settings before a batch.",
 16:"One batch of three steps, answered by one state with the steps' sentences.",
 17:"A last look: every change of the form is there.",
}
lines=[json.loads(l) for l in open(sys.argv[1])]
out=["# Example: an agent's task through the helper\n",
"This is the transcript of `tests/computer/agent_task_e2e.cpp`: the helper binary on the default",
"desktop (`sim/scenes/default.json`), driven through its standard input and output only. Each",
"exchange is one request line and one response line; trees are shown apart for reading, and",
"screenshots are elided. See `agent-guide.md` for what the agent does at each step and why.\n"]
for i,e in enumerate(lines,1):
    req=e['request']; res=e['response']
    out.append(f"## {i}. {notes.get(i,'')}\n")
    out.append("```json")
    out.append("→ "+json.dumps(req,ensure_ascii=False,separators=(',',':')))
    tree=None
    r=res.get('result')
    if isinstance(r,dict) and 'tree' in r:
        tree=r['tree']; r=dict(r); r['tree']='(below)'; res=dict(res); res['result']=r
    out.append("← "+json.dumps(res,ensure_ascii=False,separators=(',',':'),sort_keys=True))
    out.append("```")
    if tree is not None:
        out.append("\n```text\n"+tree.rstrip('\n')+"\n```")
    out.append("")
open(sys.argv[2],'w').write("\n".join(out))
