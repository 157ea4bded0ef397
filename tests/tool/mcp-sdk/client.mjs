// Connects the official MCP TypeScript SDK client to `kadrill mcp` over stdio and checks what a
// real client relies on: the handshake with every protocol revision the SDK supports, the tool
// list with schemas a JSON Schema validator accepts, and failing tool calls answered as error
// results rather than protocol errors.
// Usage: node client.mjs <path to kadrill>

import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import { LATEST_PROTOCOL_VERSION, SUPPORTED_PROTOCOL_VERSIONS } from "@modelcontextprotocol/sdk/types.js";
import Ajv from "ajv";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const binary = process.argv[2];
const expectedTools = [
  "new_font", "convert_bdf", "describe_font", "read_glyph", "set_glyph", "set_path", "place_region",
  "transform_glyphs", "set_kerning", "set_kerning_group", "review_font", "build_font", "render_preview",
];

const failures = [];
const check = (condition, message) => { if (!condition) failures.push(message); };

// The revisions the server speaks, its own first: it answers a client offering one of them with
// that one, and any other client with its own.
const serverRevisions = ["2025-06-18", "2024-11-05"];
const answerTo = (offered) => (serverRevisions.includes(offered) ? offered : serverRevisions[0]);

// The SDK's client always offers its latest revision. To offer another, the initialize request is
// changed on its way out; the SDK still judges the answer and refuses a revision it does not
// support. The revision it settles on reaches the transport.
function offering(transport, revision) {
  const send = transport.send.bind(transport);
  transport.send = (message, options) =>
    send(message.method === "initialize" ? { ...message, params: { ...message.params, protocolVersion: revision } } : message, options);
  const settled = { revision: undefined };
  transport.setProtocolVersion = (version) => { settled.revision = version; };
  return settled;
}

// The SDK's oldest and newest revision and every one between.
const offers = [...new Set([...SUPPORTED_PROTOCOL_VERSIONS, LATEST_PROTOCOL_VERSION])].sort();
for (const offered of offers) {
  const transport = new StdioClientTransport({ command: binary, args: ["mcp"], stderr: "ignore" });
  const settled = offering(transport, offered);
  const client = new Client({ name: "kadrill-sdk-test", version: "1.0.0" });
  try {
    await client.connect(transport);
    check(settled.revision === answerTo(offered), `offering ${offered}, the client settled on ${settled.revision}`);
    const { tools } = await client.listTools();
    check(tools.length === 13, `offering ${offered}: ${tools.length} tools listed`);
  } catch (error) {
    failures.push(`offering ${offered}: ${error.message}`);
  } finally {
    await client.close();
  }
}

// The server's temporary folder is one of this run's own, so that what it leaves there shows.
const serverTemporary = mkdtempSync(join(tmpdir(), "kadrill-sdk-tmp-"));
const transport = new StdioClientTransport({
  command: binary, args: ["mcp"], stderr: "pipe", env: { ...process.env, TMPDIR: serverTemporary },
});
let serverLog = "";
transport.stderr?.on("data", (chunk) => { serverLog += chunk.toString("utf8"); });

const settled = offering(transport, LATEST_PROTOCOL_VERSION);
const client = new Client({ name: "kadrill-sdk-test", version: "1.0.0" });
await client.connect(transport);
check(settled.revision === answerTo(LATEST_PROTOCOL_VERSION), `the client settled on ${settled.revision}`);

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

  // On to a font file and a look at it, in the same session.
  check(typeof await text("set_kerning", { path: font, pair: "AB", cells: -0.5 }) === "string", "set_kerning");
  const ttf = join(folder, "Halle.ttf");
  const built = await text("build_font", { path: font, format: "ttf", out: ttf });
  check(/^.*Halle\.ttf: \d+ bytes$/.test(built ?? ""), `build_font: ${built}`);
  try {
    execFileSync("ots-sanitize", [ttf, join(folder, "sanitised.ttf")], { stdio: "pipe" });
  } catch (error) {
    failures.push(`ots-sanitize refused the built font: ${error.stderr ?? error.message}`);
  }
  const preview = await client.callTool({ name: "render_preview", arguments: { path: font, text: "ABBA", size: 48 } });
  check(preview.isError !== true, `render_preview: ${JSON.stringify(preview.content)}`);
  const [image, caption] = preview.content ?? [];
  check(image?.type === "image" && image?.mimeType === "image/png", `render_preview item: ${JSON.stringify(image)?.slice(0, 200)}`);
  const png = Buffer.from(image?.data ?? "", "base64");
  check(png.length > 100 && png.subarray(0, 8).equals(Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a])),
        "render_preview: the image data is no PNG");
  check(caption?.type === "text" && caption.text === "\u201CABBA\u201D at 48 pt", `render_preview caption: ${JSON.stringify(caption)}`);
  check(readdirSync(serverTemporary).length === 0, `render_preview left ${readdirSync(serverTemporary).join(", ")} behind`);
  check(existsSync(font), "the font file is gone");
} finally {
  rmSync(folder, { recursive: true, force: true });
  rmSync(serverTemporary, { recursive: true, force: true });
}

await client.close();
check(serverLog.startsWith("[kadrill-mcp] ready \u2014 13 tools\n"), `server log: ${JSON.stringify(serverLog)}`);
check(!serverLog.includes("not a JSON message"), `the server could not read a message of the client: ${serverLog}`);

if (failures.length) {
  console.error(failures.join("\n"));
  process.exit(1);
}
console.log(`MCP SDK client: connected offering ${offers.join(", ")}; ${tools.length} tools, error results as expected, a font built and previewed`);
