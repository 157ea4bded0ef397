// Connects the official MCP TypeScript SDK client to `kadrill mcp` over stdio and checks what a
// real client relies on: the handshake, the tool list with schemas a JSON Schema validator
// accepts, and failing tool calls answered as error results rather than protocol errors.
// Usage: node client.mjs <path to kadrill>

import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import Ajv from "ajv";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const binary = process.argv[2];
const expectedTools = [
  "new_font", "convert_bdf", "describe_font", "read_glyph", "set_glyph", "set_path", "place_region",
  "transform_glyphs", "set_kerning", "set_kerning_group", "review_font", "build_font", "render_preview",
];

const failures = [];
const check = (condition, message) => { if (!condition) failures.push(message); };

const transport = new StdioClientTransport({ command: binary, args: ["mcp"], stderr: "pipe" });
let serverLog = "";
transport.stderr?.on("data", (chunk) => { serverLog += chunk.toString("utf8"); });

const client = new Client({ name: "kadrill-sdk-test", version: "1.0.0" });
await client.connect(transport);

check(client.getServerVersion()?.name === "kadrill", `server name: ${JSON.stringify(client.getServerVersion())}`);
check(client.getServerCapabilities()?.tools?.listChanged === false, "tools capability without listChanged false");
await client.ping();

const { tools } = await client.listTools();
check(tools.length === 13, `${tools.length} tools listed`);
check(JSON.stringify(tools.map((t) => t.name)) === JSON.stringify(expectedTools), `order: ${tools.map((t) => t.name).join(", ")}`);

const ajv = new Ajv({ strict: true });
for (const tool of tools) {
  try {
    const validate = ajv.compile(tool.inputSchema);
    const required = tool.inputSchema.required ?? [];
    check(validate({}) === (required.length === 0), `${tool.name}: an empty call is judged wrongly`);
  } catch (error) {
    failures.push(`${tool.name}: schema refused: ${error.message}`);
  }
}
const setPath = tools.find((t) => t.name === "set_path");
if (setPath) {
  const validate = ajv.compile(setPath.inputSchema);
  check(validate({ path: "f.json", character: "A", points: [[0, 1], [4, 1]] }), "set_path refuses a list of points");
  check(!validate({ path: "f.json", character: "A", points: [["0", 1]] }), "set_path accepts text as a coordinate");
}

async function expectErrorResult(name, args, text) {
  let result;
  try {
    result = await client.callTool({ name, arguments: args });
  } catch (error) {
    failures.push(`${name}: a protocol error instead of an error result: ${error.message}`);
    return;
  }
  check(result.isError === true, `${name}: isError is ${result.isError}`);
  check(result.content?.[0]?.type === "text" && result.content[0].text === text,
        `${name}: ${JSON.stringify(result.content)} instead of ${JSON.stringify(text)}`);
}
await expectErrorResult("nope", {}, "Error: Unknown tool \u201Cnope\u201D");
await expectErrorResult("describe_font", {}, "Error: \u201Cpath\u201D is missing");
await expectErrorResult("convert_bdf", { out: "/tmp/x.json" }, "Error: \u201Csource\u201D is missing");

// A session as an assistant drives it: art written with CR LF line ends (as some clients send
// text) draws the same glyph as art with LF.
const folder = mkdtempSync(join(tmpdir(), "kadrill-sdk-"));
try {
  const font = join(folder, "hall.json");
  const text = async (name, args) => {
    const result = await client.callTool({ name, arguments: args });
    check(result.isError !== true, `${name}: ${JSON.stringify(result.content)}`);
    return result.content?.[0]?.text;
  };
  const created = await text("new_font", { path: font, name: "Halle", width: 5, height: 7 });
  check(created === `${font}: \u201CHalle\u201D, 5\u00D77, 0 glyphs`, `new_font: ${created}`);
  const rows = [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"];
  check(await text("set_glyph", { path: font, character: "A", ink: rows.join("\n") + "\n" }) === "A: 18 pixels", "set_glyph with LF");
  check(await text("set_glyph", { path: font, character: "B", ink: rows.join("\r\n") + "\r\n" }) === "B: 18 pixels", "set_glyph with CR LF");
  const a = await text("read_glyph", { path: font, character: "A" });
  const b = await text("read_glyph", { path: font, character: "B" });
  check(a === rows.join("\n") && b === a, `read_glyph: ${JSON.stringify(a)} and ${JSON.stringify(b)}`);
} finally {
  rmSync(folder, { recursive: true, force: true });
}

await client.close();
check(serverLog.startsWith("[kadrill-mcp] ready \u2014 13 tools\n"), `server log: ${JSON.stringify(serverLog)}`);
check(!serverLog.includes("not a JSON message"), `the server could not read a message of the client: ${serverLog}`);

if (failures.length) {
  console.error(failures.join("\n"));
  process.exit(1);
}
console.log(`MCP SDK client: ${tools.length} tools, error results as expected`);
