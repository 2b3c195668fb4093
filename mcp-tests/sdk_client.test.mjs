// nivra-mcp against the official MCP TypeScript SDK's client of the 1.x line, over stdio, on
// the helper's embedded default desktop: the handshake, the tool list and its schemas, every
// tool called and compared with what the helper itself answers for the same request, and the
// checks every client runs (client_checks.mjs).
//
//   NIVRA_BIN_DIR=build/bin node --test sdk_client.test.mjs
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';

import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import {
  LATEST_PROTOCOL_VERSION,
  SUPPORTED_PROTOCOL_VERSIONS,
} from '@modelcontextprotocol/sdk/types.js';
import Ajv from 'ajv';

import { clientChecks } from './client_checks.mjs';
import {
  TOOL_NAMES, askHelper, assertTranslation, environment, mcpProgram, summary, textItems,
} from './support.mjs';

// A transport that rewrites the client's initialize request to ask for an older revision.
class AskForVersion extends StdioClientTransport {
  constructor(version, options) {
    super(options);
    this.version = version;
  }
  async send(message, options) {
    if (message.method === 'initialize') {
      message = { ...message, params: { ...message.params, protocolVersion: this.version } };
    }
    return super.send(message, options);
  }
}

async function connect({ version, args = [] } = {}) {
  const options = { command: mcpProgram, args, env: environment, stderr: 'inherit' };
  const transport = version ? new AskForVersion(version, options) : new StdioClientTransport(options);
  const client = new Client({ name: 'sdk-test-client', version: '1.0.0' });
  await client.connect(transport);
  return client;
}

describe('handshake', () => {
  test('negotiates the newest revision and describes the server', async () => {
    const client = await connect();
    try {
      assert.equal(client.getServerVersion().name, 'nivra-mcp');
      assert.ok(client.getServerVersion().version);
      assert.deepEqual(client.getServerCapabilities().tools, { listChanged: false });
      assert.match(client.getInstructions(), /computer_get_state/);
      assert.deepEqual(await client.ping(), {});
    } finally {
      await client.close();
    }
  });

  for (const version of SUPPORTED_PROTOCOL_VERSIONS.filter((v) => v !== LATEST_PROTOCOL_VERSION)) {
    test(`serves a client that asks for ${version}`, async () => {
      const client = await connect({ version });
      try {
        const { tools } = await client.listTools();
        assert.equal(tools.length, TOOL_NAMES.length);
        const result = await client.callTool({ name: 'computer_permissions', arguments: {} });
        assert.deepEqual(summary(result), { accessibility: 'granted', screen_recording: 'granted' });
      } finally {
        await client.close();
      }
    });
  }
});

describe('tool list', () => {
  let client;
  let tools;
  before(async () => {
    client = await connect();
    ({ tools } = await client.listTools());
  });
  after(() => client.close());

  test('has one tool per helper tool and operation', () => {
    assert.deepEqual(tools.map((tool) => tool.name).sort(), TOOL_NAMES);
    for (const tool of tools) assert.ok(tool.description.length > 40, tool.name);
  });

  test('schemas are valid JSON Schemas whose required members are described', () => {
    const ajv = new Ajv({ strict: true, allowUnionTypes: true });
    for (const tool of tools) {
      assert.equal(tool.inputSchema.type, 'object', tool.name);
      ajv.compile(tool.inputSchema);
      for (const name of tool.inputSchema.required ?? []) {
        assert.ok(name in tool.inputSchema.properties, `${tool.name}: ${name}`);
      }
    }
  });

  test('schemas accept the helper\'s own argument forms and state the enums', () => {
    const ajv = new Ajv({ strict: true, allowUnionTypes: true });
    const schema = (name) => tools.find((tool) => tool.name === name).inputSchema;
    const cases = [
      ['computer_click', { app: 'Settings', element: 3, button: 'right', count: 2 }, true],
      ['computer_click', { app: 'Settings', button: 'side' }, false],
      ['computer_click', { element: 3 }, false],
      ['computer_scroll', { app: 'Settings', direction: 'left', amount: -2, x: 10.5, y: 4 }, true],
      ['computer_scroll', { app: 'Settings', direction: 'sideways' }, false],
      ['computer_set_value', { app: 'Settings', element: 6, value: 42 }, true],
      ['computer_set_value', { app: 'Settings', element: 6, value: true }, true],
      ['computer_set_value', { app: 'Settings', element: 6, value: ['x'] }, false],
      ['computer_drag', { app: 'Settings', from: { element: 4 }, to: { x: 120, y: 300 } }, true],
      ['computer_drag', { app: 'Settings', from: { element: 4 } }, false],
      ['computer_steps', { app: 'Settings', steps: [{ tool: 'computer_wait', args: { ms: 100 } }] }, true],
      ['computer_steps', { app: 'Settings', steps: [{ tool: 'computer_drag' }] }, false],
      ['computer_steps', { app: 'Settings', steps: Array(8).fill({ tool: 'computer_wait' }) }, false],
      ['computer_steps', { app: 'Settings', steps: [] }, false],
      ['computer_open_app', { bundle_id: 'com.apple.TextEdit', screenshot: false }, true],
      ['computer_open_app', {}, false],
      ['computer_key', { app: 'TextEdit', keys: 'cmd+a delete', foreground: true }, true],
      ['computer_type', { app: 'TextEdit', text: 'hi', via: 'keys', clear: true, submit: true }, true],
      ['computer_get_state', { app: 'Settings', window: 4201, max_elements: 100 }, true],
      ['computer_resolve', { app: 'Settings', installed: true }, true],
      ['computer_list_apps', {}, true],
    ];
    for (const [name, args, valid] of cases) {
      assert.equal(ajv.validate(schema(name), args), valid, `${name} ${JSON.stringify(args)}`);
    }
  });
});

describe('directory tools on the default desktop', () => {
  let client;
  before(async () => { client = await connect(); });
  after(() => client.close());

  const cases = [
    ['list_apps', 'computer_list_apps', {}],
    ['resolve', 'computer_resolve', { app: 'Settings' }],
    ['resolve', 'computer_resolve', { app: 'No Such App' }],
    ['resolve', 'computer_resolve', { app: 'TextEdit', installed: true }],
    ['resolve', 'computer_resolve', {}],
    ['permissions', 'computer_permissions', {}],
  ];
  for (const [op, name, args] of cases) {
    test(`${name} ${JSON.stringify(args)} answers what the helper answers`, async () => {
      const [answer] = await askHelper([{ id: 1, op, args }]);
      assertTranslation(await client.callTool({ name, arguments: args }), answer);
    });
  }

  test('list_apps names the apps of the default desktop', async () => {
    const { apps } = summary(await client.callTool({ name: 'computer_list_apps', arguments: {} }));
    assert.deepEqual(apps.map((app) => app.name).sort(), ['Browser', 'Settings', 'TextEdit']);
  });
});

describe('get_state', () => {
  let client;
  before(async () => { client = await connect(); });
  after(() => client.close());

  test('answers the tree as text and the screenshot as a JPEG image', async () => {
    const result = await client.callTool({ name: 'computer_get_state', arguments: { app: 'Settings' } });
    assert.notEqual(result.isError, true);
    assert.deepEqual(result.content.map((item) => item.type), ['text', 'text', 'image']);
    const state = summary(result);
    assert.match(state.state_id, /^s\d+\.[0-9a-f]{8}$/);
    assert.equal(state.app.name, 'Settings');
    assert.ok(state.screenshot.width > 0 && state.screenshot.scale > 0);
    assert.equal('tree' in state || 'images' in state, false);
    assert.match(textItems(result)[1], /^window "General" \[1\]\n/);
    const image = result.content[2];
    assert.equal(image.mimeType, 'image/jpeg');
    const jpeg = Buffer.from(image.data, 'base64');
    assert.deepEqual([...jpeg.subarray(0, 3)], [0xff, 0xd8, 0xff]);
    assert.equal(jpeg.toString('base64'), image.data, 'standard padded Base64');
  });

  test('without a screenshot answers the summary and the tree only', async () => {
    const args = { app: 'Settings', screenshot: false };
    const result = await client.callTool({ name: 'computer_get_state', arguments: args });
    const [answer] = await askHelper([{ id: 1, op: 'tool', tool: 'computer_get_state', args }]);
    assertTranslation(result, answer, { sameHistory: false });
    assert.deepEqual(result.content.map((item) => item.type), ['text', 'text']);
  });

  test('each capture hands out a new tagged state_id', async () => {
    const ids = [];
    for (let i = 0; i < 2; i++) {
      ids.push(summary(await client.callTool({
        name: 'computer_get_state', arguments: { app: 'TextEdit', screenshot: false },
      })).state_id);
    }
    const [first, second] = ids.map((id) => id.split('.'));
    assert.notEqual(first[0], second[0]);
    assert.equal(first[1], second[1], 'one child, one tag');
  });

  test('helper errors come back as tool errors', async () => {
    const cases = [
      [{}, '`app` is required (a bundle_id or name from computer_list_apps)'],
      [{ app: 42 }, '`app` is required (a bundle_id or name from computer_list_apps)'],
      [{ app: 'Nope' }, '`Nope` is not running with a window; see computer_list_apps, or start it with computer_open_app'],
      [{ app: 'Settings', window: 0 }, 'window 0 not found; see computer_list_apps'],
    ];
    for (const [args, message] of cases) {
      const result = await client.callTool({ name: 'computer_get_state', arguments: args });
      assert.equal(result.isError, true, JSON.stringify(args));
      assert.deepEqual(textItems(result), [message]);
    }
  });

  test('an unknown tool is a protocol error, and the session goes on', async () => {
    await assert.rejects(client.callTool({ name: 'computer_wait', arguments: {} }), (error) => {
      assert.equal(error.code, -32602);
      assert.match(error.message, /Unknown tool: computer_wait/);
      return true;
    });
    assert.deepEqual(await client.ping(), {});
  });
});

// Each action tool, called on a fresh session after a get_state of its app, and compared
// with the helper's own answer to the same two requests. Where a tool is done, `effect`
// checks what it did to the desktop in the state it answers with; where the helper does not
// offer the tool yet, the comparison shows that its refusal arrives unchanged.
const ACTIONS = [
  {
    name: 'computer_click', app: 'Settings',
    args: { element: 12 },
    effect: (state) => assert.match(state.tree, /radiobutton "Dark" checked/),
  },
  {
    name: 'computer_set_value', app: 'Settings',
    args: { element: 6, value: 'Sam' },
    effect: (state) => assert.match(state.tree, /textfield "Name" value="Sam"/),
  },
  {
    name: 'computer_type', app: 'Settings',
    args: { element: 6, text: 'Sam', clear: true },
    effect: (state) => assert.match(state.tree, /textfield "Name" value="Sam"/),
  },
  { name: 'computer_key', app: 'TextEdit', args: { keys: 'cmd+a' } },
  { name: 'computer_scroll', app: 'Browser', args: { direction: 'down', amount: 3 } },
  { name: 'computer_drag', app: 'Settings', args: { from: { element: 15 }, to: { element: 16 } } },
  {
    name: 'computer_action', app: 'Settings',
    args: { element: 25, action: 'AXPress' },
  },
  {
    name: 'computer_steps', app: 'Settings',
    args: { steps: [{ tool: 'computer_set_value', args: { element: 6, value: 'Sam' } }, { tool: 'computer_wait', args: { ms: 0 } }] },
    effect: (state) => {
      assert.deepEqual(state.steps.length, 2);
      assert.match(state.tree, /textfield "Name" value="Sam"/);
    },
  },
  {
    name: 'computer_open_app', app: null,
    args: { bundle_id: 'com.apple.TextEdit' },
    effect: (state) => assert.equal(state.done, 'opened TextEdit'),
  },
];

describe('action tools on the default desktop', () => {
  for (const action of ACTIONS) {
    test(action.name, async (t) => {
      const args = { ...action.args, screenshot: false };
      if (action.app) args.app = action.app;
      const look = { app: action.app ?? 'TextEdit', screenshot: false };
      const [, answer] = await askHelper([
        { id: 1, op: 'tool', tool: 'computer_get_state', session: 'direct', args: look },
        { id: 2, op: 'tool', tool: action.name, session: 'direct', args },
      ]);
      const client = await connect();
      let result;
      try {
        await client.callTool({ name: 'computer_get_state', arguments: look });
        result = await client.callTool({ name: action.name, arguments: args });
      } finally {
        await client.close();
      }
      assertTranslation(result, answer);
      if (!answer.ok && /is not available in this build yet/.test(answer.error)) {
        if (action.effect) t.skip(`${action.name} is not in the helper yet: its effect is not checked`);
        return;
      }
      if (action.effect) action.effect({ ...summary(result), tree: textItems(result)[1] ?? '' });
    });
  }
});

describe('operator name', () => {
  test('the --operator option is accepted and the server still serves', async () => {
    const client = await connect({ args: ['--operator', 'Claude'] });
    try {
      const result = await client.callTool({ name: 'computer_list_apps', arguments: {} });
      assert.notEqual(result.isError, true);
    } finally {
      await client.close();
    }
  });
});

clientChecks({
  name: '@modelcontextprotocol/sdk 1.x',
  progress: true,
  async connect() {
    const client = await connect();
    return {
      listTools: async () => (await client.listTools()).tools,
      callTool: (name, args, { onprogress, signal } = {}) => client.callTool(
        { name, arguments: args }, undefined, { onprogress, signal, resetTimeoutOnProgress: true }),
      close: () => client.close(),
    };
  },
});
