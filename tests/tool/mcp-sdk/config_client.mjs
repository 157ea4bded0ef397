// Starts the server "kadrill" of an MCP client configuration (the JSON block the desktop app
// hands its users) with the official SDK client, as a client reading that file would, and prints
// the names of the server's tools, one a line.
// Usage: node config_client.mjs <configuration file>

import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import { readFileSync } from "node:fs";

const server = JSON.parse(readFileSync(process.argv[2], "utf8")).mcpServers.kadrill;
const transport = new StdioClientTransport({ command: server.command, args: server.args, stderr: "inherit" });
const client = new Client({ name: "kadrill-config-test", version: "1.0.0" });
await client.connect(transport);
const { tools } = await client.listTools();
await client.close();
console.log(tools.map((tool) => tool.name).join("\n"));
