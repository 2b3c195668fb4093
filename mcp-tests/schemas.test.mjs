// nivra-mcp's tool schemas through the JSON Schema converters that hosts put between an MCP
// server and a model: zod-from-json-schema and json-schema-to-zod (which Mastra, LangChain
// adapters and others build on) and Mastra's schema layer for Gemini models, whose schema
// subset has no lists of types. Each must keep every argument a step of computer_steps
// carries, including members the helper ignores, and still tell wrong ones apart.
import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { GoogleSchemaCompatLayer, applyCompatLayer, convertSchemaToZod } from '@mastra/schema-compat';
import { jsonSchemaToZod } from 'json-schema-to-zod';
import { z } from 'zod';
import { convertJsonSchemaToZod } from 'zod-from-json-schema';

import { environment, mcpProgram } from './support.mjs';

let schemas;
before(async () => {
  const client = new Client({ name: 'schema-test-client', version: '1.0.0' });
  await client.connect(new StdioClientTransport({ command: mcpProgram, env: environment, stderr: 'inherit' }));
  const { tools } = await client.listTools();
  schemas = Object.fromEntries(tools.map((tool) => [tool.name, tool.inputSchema]));
  await client.close();
});

const gemini = new GoogleSchemaCompatLayer(
  { provider: 'google', modelId: 'gemini-2.5-flash', supportsStructuredOutputs: false });

// Each converter as a host uses it: a JSON Schema in, a validator out whose parse answers
// the arguments it keeps (or throws).
const CONVERTERS = {
  'zod-from-json-schema': (schema) => (args) => convertJsonSchemaToZod(schema).parse(args),
  'json-schema-to-zod': (schema) => {
    const made = new Function('z', `return ${jsonSchemaToZod(schema)}`)(z);
    return (args) => made.parse(args);
  },
  'Mastra for Gemini': (schema) => {
    const converted = applyCompatLayer(
      { schema: convertSchemaToZod(schema), compatLayers: [gemini], mode: 'aiSdkSchema' });
    return (args) => {
      const checked = converted.validate(args);
      if (!checked.success) throw checked.error;
      return checked.value;
    };
  },
};

const step = (tool, args) => ({ tool, args });
const KEPT = [
  ['computer_steps', { app: 'Settings', steps: [
    step('computer_click', { element: 3, count: 2, note: 'a member the helper ignores' }),
    step('computer_set_value', { element: 6, value: 42 }),
    step('computer_set_value', { element: 6, value: 'Sam' }),
    step('computer_set_value', { element: 6, value: true }),
    step('computer_type', { text: 'hi', element: 6, submit: true }),
    step('computer_wait', { ms: 100 }),
    step('computer_key', { keys: 'cmd+a' }),
  ] }],
  ['computer_steps', { app: 'Settings', steps: [step('computer_scroll', { x: 10.5, y: 4, direction: 'up' })] }],
  ['computer_set_value', { app: 'Settings', element: 6, value: 'Sam' }],
  ['computer_set_value', { app: 'Settings', element: 6, value: 0.5 }],
];
const REFUSED = [
  ['computer_steps', { app: 'Settings', steps: [step('computer_click', { element: 'three' })] }],
  ['computer_steps', { app: 'Settings', steps: [step('computer_wait', { ms: 'long' })] }],
  ['computer_steps', { app: 'Settings', steps: [step('computer_set_value', { element: 6, value: ['x'] })] }],
  ['computer_steps', { app: 'Settings', steps: [step('computer_type', { element: 6 })] }],
  ['computer_steps', { app: 'Settings', steps: [step('computer_drag', {})] }],
  ['computer_set_value', { app: 'Settings', element: 6, value: { text: 'Sam' } }],
];

// Whether `got` holds every member of `given` with its value (a converter may add defaults).
function assertKeeps(got, given, path) {
  if (given === null || typeof given !== 'object') {
    assert.deepEqual(got, given, path);
    return;
  }
  assert.equal(typeof got, 'object', path);
  for (const [key, value] of Object.entries(given)) assertKeeps(got[key], value, `${path}.${key}`);
}

for (const [converter, convert] of Object.entries(CONVERTERS)) {
  describe(converter, () => {
    test('keeps every argument of every step, and adds none to a step', () => {
      for (const [name, args] of KEPT) {
        const got = convert(schemas[name])(args);
        assertKeeps(got, args, name);
        // A default added to a step would override the batch's (its foreground).
        if (args.steps) assert.deepEqual(got.steps, args.steps, `${name} steps`);
      }
    });
    test('still refuses arguments of the wrong kind', () => {
      for (const [name, args] of REFUSED) {
        assert.throws(() => convert(schemas[name])(args), `${name} ${JSON.stringify(args)}`);
      }
    });
  });
}

const typeLists = (value, path = '') => {
  if (value === null || typeof value !== 'object') return [];
  return Object.entries(value).flatMap(([key, item]) => [
    ...(key === 'type' && Array.isArray(item) ? [path] : []),
    ...typeLists(item, `${path}/${key}`),
  ]);
};

// Gemini's schema subset takes one type per schema: a value of several is an anyOf.
test('no schema gives a list of types', () => {
  for (const [name, schema] of Object.entries(schemas)) assert.deepEqual(typeLists(schema), [], name);
});

// What a Gemini model gets to see through Mastra: each step's own arguments.
describe('the schema Mastra sends a Gemini model', () => {
  test('describes the arguments of each step', () => {
    for (const [name, schema] of Object.entries(schemas)) {
      if (name !== 'computer_steps') continue;
      const sent = applyCompatLayer(
        { schema: convertSchemaToZod(schema), compatLayers: [gemini], mode: 'jsonSchema' });
      const branches = sent.properties.steps.items.anyOf;
      assert.ok(Array.isArray(branches), JSON.stringify(sent.properties.steps.items));
      const click = branches.find((branch) => branch.properties.tool.enum?.[0] === 'computer_click'
        || branch.properties.tool.const === 'computer_click');
      assert.ok(click, 'no step branch for computer_click');
      assert.ok('element' in click.properties.args.properties, JSON.stringify(click));
    }
  });
});
