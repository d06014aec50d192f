# The guest of a two-app party: types the code the host saved and joins its party.
expect-active AcceptButton
click AcceptButton
expect-active NickNameText
type NickNameText Bob
click SaveNameButton
click Game10Button
expect-active OnlineButton
click OnlineButton
expect-active JoinPartyButton 10
click JoinPartyButton
expect-active JoiPartcCodeField
type-file JoiPartcCodeField party_code.txt 60
click JoinButton
expect-active GenerateCodePanel 10
expect-text PlayerName ^Ann$ 0
screenshot guest_lobby.png
quit
