-- A banned name cannot log in, and its Tris are not handed out; banning also ends its
-- sessions, so it can neither upload nor answer.
ALTER TABLE users ADD COLUMN banned INTEGER NOT NULL DEFAULT 0;
-- Few names are banned: a small index finds them without reading every account.
CREATE INDEX users_banned ON users (name) WHERE banned = 1;
